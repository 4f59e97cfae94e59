#!/bin/sh
# The manual pages of ostrel-check and of each of its commands, and its bash completion, made from
# the program's own --help, so they say what the program does.
# Usage: packaging/cli-docs.sh PROGRAM VERSION OUTDIR   (writes OUTDIR/man1/*.1.gz, OUTDIR/completions/ostrel-check)
set -eu
program=$1
version=$2
out=$3
name=ostrel-check
# The pages' date is that of the release (packaging/changelog), not of the build.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$(dirname "$0")/changelog" -STimestamp 2>/dev/null || true)
fi
[ -n "$SOURCE_DATE_EPOCH" ] && export SOURCE_DATE_EPOCH
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rm -rf "$out/man1" "$out/completions"
mkdir -p "$out/man1" "$out/completions"

"$program" --help >"$tmp/help"
# The commands: the names of the Subcommands section, without "help" (this very text).
commands=$(awk '/^Subcommands:/ { s = 1; next } s && /^$/ { exit } s && /^  [a-z]/ { print $1 }' "$tmp/help" |
  grep -vx help)

# The first line's text up to its first colon or semicolon, as a manual's NAME line has it.
summary() {
  sed -e 's/[:;].*//' -e 's/\.$//' -e 's/^\(.\)/\L\1/'
}

see_also() { # PAGE...
  printf '[SEE ALSO]\n'
  first=1
  for page in "$@"; do
    [ $first = 1 ] || printf ',\n'
    printf '.BR %s (1)' "$page"
    first=0
  done
  printf '\n'
}

# The EXIT STATUS section: the paragraph of a help text that starts "Exit status:", else the program's.
exit_status() { # HELPFILE
  printf '[EXIT STATUS]\n'
  for text in "$1" "$tmp/help"; do
    if grep -q '^Exit status: ' "$text"; then
      awk '/^Exit status: / { found = 1; sub(/^Exit status: /, "") } found && /^$/ { exit } found' "$text"
      return
    fi
  done
}

pages=""
for command in $commands; do pages="$pages $name-$command"; done
# shellcheck disable=SC2086
{ exit_status "$tmp/help"; see_also $pages; } >"$tmp/main.h2m"
help2man --no-info --no-discard-stderr --section=1 --version-string="$version" \
  --name="$(head -n 1 "$tmp/help" | sed "s/^$name: //" | summary)" --include="$tmp/main.h2m" \
  --output="$out/man1/$name.1" "$program"

for command in $commands; do
  # help2man titles a page after the program it runs: one named after the command.
  printf '#!/bin/sh\nexec "%s" %s "$@"\n' "$program" "$command" >"$tmp/$name-$command"
  chmod +x "$tmp/$name-$command"
  "$program" "$command" --help >"$tmp/$command.help"
  { exit_status "$tmp/$command.help"; see_also "$name"; } >"$tmp/$command.h2m"
  help2man --no-info --no-discard-stderr --section=1 --version-string="$version" \
    --name="$(sed -n "s/^  $command  *//p" "$tmp/help" | summary)" --include="$tmp/$command.h2m" \
    --output="$out/man1/$name-$command.1" "$tmp/$name-$command"
done

# Compressed, as Debian installs manual pages; -n: the same page gives the same bytes.
gzip -9nf "$out"/man1/*.1

# The options of one help text: "OPTION VALUE" a line, VALUE empty for a flag, else CLI11's type
# (TEXT:{a,b}=a, DIR=out/demo, FILE.gif, INT:INT in [1 - 86400]=28).
options() { # HELPFILE
  awk '/^(Options|Positionals|Subcommands):/ { section = $1; next }
       section == "Options:" && /^  -/ {
         line = substr($0, 3); split(line, words, " "); value = ""
         rest = substr(line, length(words[1]) + 1)
         if (rest ~ /^ [^ ]/) { value = substr(rest, 2); sub(/  .*/, "", value) }
         n = split(words[1], names, ",")
         for (i = 1; i <= n; i++) print names[i] " " value
       }' "$1"
}

# What completes a value of that type: a word list, file names, folder names or nothing.
value_completion() { # TYPE
  case $1 in
  *"{"*) printf 'COMPREPLY=($(compgen -W "%s" -- "$cur"))' "$(printf '%s' "$1" | sed 's/.*{\(.*\)}.*/\1/' | tr ',' ' ')" ;;
  DIR*) printf 'COMPREPLY=($(compgen -d -- "$cur"))' ;;
  *FILE*) printf 'COMPREPLY=($(compgen -f -- "$cur"))' ;;
  *) printf 'COMPREPLY=()' ;;
  esac
}

options "$tmp/help" >"$tmp/top.options"
for command in $commands; do
  "$program" "$command" --help >"$tmp/$command.help"
  options "$tmp/$command.help" >"$tmp/$command.options"
done

completion=$out/completions/$name
{
  printf '# bash completion for %s %s, made from its --help by packaging/cli-docs.sh\n' "$name" "$version"
  printf '_ostrel_check() {\n'
  printf '    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command="" i\n'
  printf '    for ((i = 1; i < COMP_CWORD; i++)); do\n'
  printf '        case ${COMP_WORDS[i]} in\n'
  printf '        %s) command=${COMP_WORDS[i]}; break ;;\n' "$(printf '%s\n' $commands help | paste -sd '|')"
  printf '        esac\n'
  printf '    done\n'
  printf '    # The value of the option before the word.\n'
  printf '    case "$command $prev" in\n'
  while read -r option value; do
    [ -n "$value" ] && printf '    *" %s") %s; return ;;\n' "$option" "$(value_completion "$value")"
  done <"$tmp/top.options"
  for command in $commands; do
    while read -r option value; do
      [ -n "$value" ] && printf '    "%s %s") %s; return ;;\n' "$command" "$option" "$(value_completion "$value")"
    done <"$tmp/$command.options"
  done
  printf '    esac\n'
  printf '    if [[ $cur == -* ]]; then\n'
  printf '        case $command in\n'
  top=$(cut -d' ' -f1 "$tmp/top.options" | paste -sd ' ')
  # The program's options that a command takes too (--assets), not its help and version.
  shared=$(awk '$1 !~ /^(-h|--help|--version)$/ { print $1 }' "$tmp/top.options" | paste -sd ' ')
  for command in $commands; do
    printf '        %s) COMPREPLY=($(compgen -W "%s %s" -- "$cur")) ;;\n' "$command" \
      "$(cut -d' ' -f1 "$tmp/$command.options" | paste -sd ' ')" "$shared"
  done
  printf '        *) COMPREPLY=($(compgen -W "%s" -- "$cur")) ;;\n' "$top"
  printf '        esac\n'
  printf '        return\n'
  printf '    fi\n'
  printf '    case $command in\n'
  printf '    "") COMPREPLY=($(compgen -W "%s" -- "$cur")) ;;\n' "$(printf '%s\n' $commands help | paste -sd ' ')"
  for command in $commands; do
    grep -q '^Positionals:' "$tmp/$command.help" && printf '    %s) COMPREPLY=($(compgen -f -- "$cur")) ;;\n' "$command"
  done
  printf '    esac\n'
  printf '}\n'
  printf 'complete -o filenames -F _ostrel_check %s\n' "$name"
} >"$completion"
