#!/bin/sh
# help2man runs this under a program's name (a link named after it, in a folder beside the
# programs: <build>/man-help/<program>) to read the program's help: the help as the program prints it, with the intro's
# fixed layout ("\t-h, --help : text\r\n") turned into the usual "  -h, --help  text" so the
# options become the page's option list.
program="$(dirname "$0")/../$(basename "$0")"
"$program" "$@" | sed -e 's/\r$//' -e '/ command syntax$/d' -e 's/^\t\(-[^ ]*, --[^ ]*\) : /  \1  /'
