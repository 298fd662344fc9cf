#!/bin/sh
# Writes a gzipped manual page whose DESCRIPTION is the program's own --help, as it prints it, so
# that the page says what the installed program does.
# Usage: help_to_man.sh OUTPUT.gz NAME VERSION DATE SUMMARY SEE_ALSO COMMAND...
# COMMAND is what prints the help when given --help.
set -eu
out=$1 name=$2 version=$3 date=$4 summary=$5 see_also=$6
shift 6
help=$("$@" --help)

# roff: a backslash is \e, a hyphen in a command or option is \-, a line may not open with . or '.
roff() { sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"; }

{
    printf '.TH %s 1 "%s" "vemo %s" "User Commands"\n' \
        "$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]' | roff)" "$date" "$version"
    printf '.SH NAME\n%s \\- %s\n' "$(printf '%s' "$name" | roff)" "$(printf '%s' "$summary" | roff)"
    printf '.SH DESCRIPTION\n.nf\n'
    printf '%s\n' "$help" | roff
    printf '.fi\n.SH VERSION\n%s %s\n' "$(printf '%s' "$name" | roff)" "$version"
    if [ -n "$see_also" ]; then
        printf '.SH SEE ALSO\n%s\n' "$(printf '%s' "$see_also" | roff)"
    fi
} >"$out.tmp"
gzip -9n <"$out.tmp" >"$out"
rm -f "$out.tmp"
