#!/bin/sh
# quintaro.sh DROPFILE NODE [PORT]
cd /opt/quintaro || exit 1
printf '%s\r\n' "$1" "My BBS" "Sysop" "Name" > "NODE$2.CFG"
if [ -n "$3" ]; then line="connect:127.0.0.1:$3"; else line=stdio; fi
exec env DOOR_COM1="$line" DOOR_CONSOLE=none DOOR_LPT1=PRINTER.TXT /usr/local/bin/quintarl "NODE$2.CFG"
