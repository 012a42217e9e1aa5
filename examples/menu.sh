#!/bin/sh
# Shows a menu of four tasks in a framed box and runs the one picked;
# Escape cancels.
# Programs beside the script come first, then those on PATH.
here=$(dirname "$0")
if [ -x "$here/pickone" ]; then PATH=$here:$PATH; fi
border=-------------------------------------
escape=$(printf '\033')
flank 2 43 3 "$border" 40 43
flank 2 186 5 "Pick a task:" 40 186
flank 2 186 7 "1  Back up" 40 186
flank 2 186 7 "2  Restore" 40 186
flank 2 186 7 "3  Check the disk" 40 186
flank 2 186 7 "4  Clean up" 40 186
flank 2 186 7 "Esc  Cancel" 40 186
flank 2 43 3 "$border" 40 43
pickone "1234$escape"
case $? in
    255) echo "No choice."; exit 1 ;;   # the input ended
    49) echo "Backing up." ;;
    50) echo "Restoring." ;;
    51) echo "Checking the disk." ;;
    52) echo "Cleaning up." ;;
    27) echo "Cancelled." ;;
    *) exit 1 ;;                        # no PICKONE, or a signal ended it
esac
