# bash completion for stint. The command words come from `stint --help` and a
# command's options from its own usage line, so the completion always matches
# the installed program.

_stint_commands() {
    stint --help 2>/dev/null | awk '/^  [a-z]/ {
        words = ""
        for (i = 1; i <= NF && $i ~ /^[a-z]+$/; i++) words = words (words == "" ? "" : " ") $i
        print words
    }'
}

_stint() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local -a typed=()
    local word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        [[ $word == -* ]] || typed+=("$word")
    done

    # The next word of every command that begins with the words typed so far.
    local -a next=()
    local line
    while IFS= read -r line; do
        local -a words=($line)
        ((${#words[@]} > ${#typed[@]})) || continue
        [[ " ${words[*]:0:${#typed[@]}} " == " ${typed[*]} " ]] || continue
        next+=("${words[${#typed[@]}]}")
    done < <(_stint_commands)

    if [[ $cur == -* ]]; then
        local options="--json --help"
        ((${#typed[@]} == 0)) && options="--help --version"
        ((${#typed[@]} > 0)) && options+=" $(stint "${typed[@]}" --help 2>/dev/null | grep -o -- '--[a-z-]*' | sort -u)"
        COMPREPLY=($(compgen -W "$options" -- "$cur" | sort -u))
    elif ((${#next[@]} > 0)); then
        COMPREPLY=($(compgen -W "${next[*]}" -- "$cur" | sort -u))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

complete -o filenames -F _stint stint
