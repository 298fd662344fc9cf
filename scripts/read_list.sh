# Sourced by the scripts that read a list file (scripts/packages/*.list, ci-allowed-skips.list):
# one entry a line; '#' starts a comment; blank lines and surrounding spaces do not count.
read_list() {
    sed 's/#.*//; s/^[[:space:]]*//; s/[[:space:]]*$//; /^$/d' "$1"
}
