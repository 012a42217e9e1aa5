#!/bin/sh
# Asks a yes/no question in a framed box and branches on the answer.
# Programs beside the script come first, then those on PATH.
here=$(dirname "$0")
if [ -x "$here/pickone" ]; then PATH=$here:$PATH; fi
border=-------------------------------------
flank 2 43 3 "$border" 40 43
flank 2 186 5 "Proceed with the update? (Y/N)" 40 186
flank 2 43 3 "$border" 40 43
pickone YyNn
case $? in
    255) echo "No answer."; exit 1 ;;   # the input ended
    89|121) echo "Updating." ;;
    78|110) echo "Nothing changed." ;;
    *) exit 1 ;;                        # no PICKONE, or a signal ended it
esac
