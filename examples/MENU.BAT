@ECHO OFF
REM Shows a menu of four tasks in a framed box and runs the one picked;
REM Escape cancels.
FLANK 2 43 3 ------------------------------------- 40 43
FLANK 2 186 5 "Pick a task:" 40 186
FLANK 2 186 7 "1  Back up" 40 186
FLANK 2 186 7 "2  Restore" 40 186
FLANK 2 186 7 "3  Check the disk" 40 186
FLANK 2 186 7 "4  Clean up" 40 186
FLANK 2 186 7 "Esc  Cancel" 40 186
FLANK 2 43 3 ------------------------------------- 40 43
REM The list ends with the Escape character itself, byte 27 (^[ in most
REM editors): a batch file has no other way to write it.
PICKONE 1234
REM Highest first: IF ERRORLEVEL n holds for n and above.
IF ERRORLEVEL 255 GOTO NONE
IF ERRORLEVEL 52 GOTO CLEAN
IF ERRORLEVEL 51 GOTO CHECK
IF ERRORLEVEL 50 GOTO RESTORE
IF ERRORLEVEL 49 GOTO BACKUP
IF ERRORLEVEL 27 GOTO CANCEL
:NONE
ECHO No choice.
GOTO END
:BACKUP
ECHO Backing up.
GOTO END
:RESTORE
ECHO Restoring.
GOTO END
:CHECK
ECHO Checking the disk.
GOTO END
:CLEAN
ECHO Cleaning up.
GOTO END
:CANCEL
ECHO Cancelled.
:END
