@echo off
rem Shows a menu of four tasks in a framed box and runs the one picked;
rem Escape cancels.
rem Programs beside this file come first, then those on PATH; the caller's
rem PATH and code page are put back at the end.
setlocal
set "PATH=%~dp0;%PATH%"
rem Code page 437 shows byte 186 as a double vertical bar.
set caller_page=
for /f "tokens=2 delims=:." %%p in ('chcp') do set caller_page=%%p
chcp 437 > nul
rem Before PICKONE: in a .cmd file, set puts ERRORLEVEL back to 0.
set answer_status=0
flank 2 43 3 ------------------------------------- 40 43
flank 2 186 5 "Pick a task:" 40 186
flank 2 186 7 "1  Back up" 40 186
flank 2 186 7 "2  Restore" 40 186
flank 2 186 7 "3  Check the disk" 40 186
flank 2 186 7 "4  Clean up" 40 186
flank 2 186 7 "Esc  Cancel" 40 186
flank 2 43 3 ------------------------------------- 40 43
rem The list ends with the Escape character itself, byte 27 (^[ in most
rem editors).
pickone 1234
rem Highest first: if errorlevel n holds for n and above.
if errorlevel 255 goto none
if errorlevel 52 goto clean
if errorlevel 51 goto check
if errorlevel 50 goto restore
if errorlevel 49 goto backup
if errorlevel 27 goto cancel
:none
echo No choice.
set answer_status=1
goto end
:backup
echo Backing up.
goto end
:restore
echo Restoring.
goto end
:check
echo Checking the disk.
goto end
:clean
echo Cleaning up.
goto end
:cancel
echo Cancelled.
:end
rem Without a console there is no page to put back.
if not "%caller_page%"==" 0" if defined caller_page chcp %caller_page% > nul
endlocal & exit /b %answer_status%
