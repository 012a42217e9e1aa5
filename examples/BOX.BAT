@ECHO OFF
REM Asks a yes/no question in a framed box and branches on the answer.
FLANK 2 43 3 ------------------------------------- 40 43
FLANK 2 186 5 "Proceed with the update? (Y/N)" 40 186
FLANK 2 43 3 ------------------------------------- 40 43
PICKONE YyNn
REM Highest first: IF ERRORLEVEL n holds for n and above.
IF ERRORLEVEL 255 GOTO NONE
IF ERRORLEVEL 121 GOTO YES
IF ERRORLEVEL 110 GOTO NO
IF ERRORLEVEL 89 GOTO YES
IF ERRORLEVEL 78 GOTO NO
:NONE
ECHO No answer.
GOTO END
:YES
ECHO Updating.
GOTO END
:NO
ECHO Nothing changed.
:END
