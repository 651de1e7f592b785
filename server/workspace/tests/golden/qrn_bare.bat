@echo off

:: TAVIX(R) QUARNEL
:: System-generated batch file

IF EXIST TempInstall.txt GOTO BiosEnd
:Bios
echo This temporary file can be deleted. > TempInstall.txt 
:BiosEnd

::Install
IF EXIST TempReport.txt GOTO InstallEnd
echo This temporary file can be deleted. > TempReport.txt 
:InstallEnd

::Report
IF EXIST Temp.txt GOTO ReportEnd
echo This temporary file can be deleted. > Temp.txt 
:ReportEnd

::End
DEL TempInstall.txt 
DEL TempReport.txt 
DEL Temp.txt 
