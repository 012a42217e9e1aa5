@echo off
rem Asks a yes/no question in a framed box and branches on the answer.
rem Programs beside this file come first, then those on PATH; the caller's
rem PATH and code page are put back at the end.
setlocal
set "PATH=%~dp0;%PATH%"
rem Code page 437 shows byte 186 as a double vertical bar.
set caller_page=
for /f "tokens=2 delims=:." %%p in ('chcp') do set caller_page=%%p
chcp 437 > nul
flank 2 43 3 ------------------------------------- 40 43
flank 2 186 5 "Proceed with the update? (Y/N)" 40 186
flank 2 43 3 ------------------------------------- 40 43
pickone YyNn
rem Highest first: if errorlevel n holds for n and above.
if errorlevel 255 goto none
if errorlevel 121 goto yes
if errorlevel 110 goto no
if errorlevel 89 goto yes
if errorlevel 78 goto no
:none
echo No answer.
set answer_status=1
goto end
:yes
echo Updating.
set answer_status=0
goto end
:no
echo Nothing changed.
set answer_status=0
:end
rem Without a console there is no page to put back.
if not "%caller_page%"==" 0" if defined caller_page chcp %caller_page% > nul
endlocal & exit /b %answer_status%
