@echo off
rem Asks a yes/no question in a framed box and branches on the answer.
rem Code page 437 shows byte 186 as a double vertical bar.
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
exit /b 1
:yes
echo Updating.
exit /b 0
:no
echo Nothing changed.
exit /b 0
