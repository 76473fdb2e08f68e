# bash completion for quenlow(1): commands, each command's options, the values
# of --format and --xmp-name, and files where the command takes them.

_quenlow() {
    local cur prev words cword split
    # --format=json as one word, as the tool takes it.
    _init_completion -s -n = || return

    local commands='tag untag explain check show stats new add set remove enable disable move edit help'
    # The command is the first word that is no option; options may follow it
    # anywhere, -- ends them.
    local command='' operands=0 ended='' i
    for ((i = 1; i < cword; i++)); do
        if [[ ! $ended ]]; then
            case ${words[i]} in
                --)
                    [[ $command ]] && ended=1
                    continue ;;
                --format | --xmp-name | --svg | --codepage | --jobs | -j | --exclude | --files-from | --at | --tolerance | --name | \
                    --condition | --category)
                    ((i++))
                    continue ;;
                -*) continue ;;
            esac
        fi
        if [[ $command ]]; then
            ((operands++))
        else
            command=${words[i]}
        fi
    done

    if [[ ! $command ]]; then
        COMPREPLY=($(compgen -W "$commands -h --help -V --version" -- "$cur"))
        return
    fi

    if [[ ! $ended ]]; then
        case $prev in
            --format)
                local formats='text json'
                [[ $command == tag ]] && formats='text csv json'
                COMPREPLY=($(compgen -W "$formats" -- "$cur"))
                return ;;
            --xmp-name)
                COMPREPLY=($(compgen -W 'image.ext.xmp image.xmp' -- "$cur"))
                return ;;
            --svg)
                _filedir svg
                return ;;
            --files-from)
                _filedir
                return ;;
            --codepage | --jobs | -j | --exclude | --at | --tolerance | --name | --condition | --category)
                return ;;
        esac
        $split && return

        if [[ $cur == -* ]]; then
            local options='-h --help'
            # Every command that reads a rule file's texts.
            [[ $command == edit || $command == help ]] || options+=' --codepage'
            case $command in
                tag) options+=' --format --stored-size --jobs -j --hidden --exclude --files-from -0 --null --write-xmp --xmp-name --write-embedded --keep-mtime
                               --remove-stale --dry-run' ;;
                untag) options+=' --jobs -j --hidden --exclude --files-from -0 --null --write-xmp --xmp-name --write-embedded --keep-mtime --dry-run' ;;
                stats) options+=' --format --svg --all-unmatched --stored-size --jobs -j --hidden --exclude --files-from -0 --null' ;;
                show) options+=' --format' ;;
                new) options+=' --examples --force' ;;
                add) options+=' --category --tolerance --off --at' ;;
                set) options+=' --name --condition --category --tolerance' ;;
            esac
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
            return
        fi
    fi

    # help takes a command; the others the rule file first, then the images
    # and folders of the commands that read them.
    if [[ $command == help ]]; then
        ((operands == 0)) && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    elif ((operands == 0)); then
        _filedir ini
    else
        case $command in
            tag | untag | stats | explain) _filedir ;;
        esac
    fi
} &&
    complete -F _quenlow quenlow
