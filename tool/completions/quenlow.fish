# fish completion for quenlow(1): commands, each command's options, the values
# of --format and --xmp-name, and files where the command takes them.

set -l commands tag untag explain check show stats new add set remove enable disable move edit help
# Those that read a rule file's texts.
set -l text_commands tag untag explain check show stats new add set remove enable disable move

complete -c quenlow -f
complete -c quenlow -s h -l help -d 'Show the help'
complete -c quenlow -n "not __fish_seen_subcommand_from $commands" -s V -l version -d 'The version of the tool and its image libraries'

for command in 'tag:Attributes of every image named or under a folder' \
        'untag:Take the keywords that tag wrote out of sidecars and image files' \
        'explain:Why each rule matches an image or does not' \
        'check:Rules that never match or match every image, and other faults' \
        'show:The rules as the rule list dialog shows them' \
        'stats:How the rules meet a set of images' \
        'new:Make a rule file: no rules, or the example rules' \
        'add:Add a rule' \
        'set:Change the name, condition, category or tolerance of a rule' \
        'remove:Remove rules' \
        'enable:Switch rules on' \
        'disable:Switch rules off' \
        'move:Move a rule to another position' \
        'edit:Windows: edit the rules in the rule list dialog' \
        'help:The help of the tool or of a command'
    set -l name_and_description (string split -m 1 : $command)
    complete -c quenlow -n "not __fish_seen_subcommand_from $commands" -a $name_and_description[1] \
        -d $name_and_description[2]
end

# The rule file and the images are files of any name; help takes a command.
complete -c quenlow -n "__fish_seen_subcommand_from $commands; and not __fish_seen_subcommand_from help" -F
complete -c quenlow -n "__fish_seen_subcommand_from help" -x -a "$commands"
complete -c quenlow -n "__fish_seen_subcommand_from $text_commands" -l codepage -x -d 'Code page of the rule file texts (932 by default)'

complete -c quenlow -n '__fish_seen_subcommand_from tag' -l format -x -a 'text csv json' -d 'The form of the output'
complete -c quenlow -n '__fish_seen_subcommand_from show stats' -l format -x -a 'text json' -d 'The form of the output'
complete -c quenlow -n '__fish_seen_subcommand_from tag stats' -l stored-size -d 'The size the file stores, orientation ignored'
complete -c quenlow -n '__fish_seen_subcommand_from tag untag stats' -s j -l jobs -x -d 'Work on N images at once (1 to 64)'
complete -c quenlow -n '__fish_seen_subcommand_from tag untag stats' -l hidden -d 'Also take hidden files and folders and a NAS\'s'
complete -c quenlow -n '__fish_seen_subcommand_from tag untag stats' -l exclude -x -d 'Leave out what the glob matches'
complete -c quenlow -n '__fish_seen_subcommand_from tag untag stats' -l files-from -r -F -d 'Also the paths that the file lists'
complete -c quenlow -n '__fish_seen_subcommand_from tag untag stats' -s 0 -l null -d 'The names of a list end in NUL'

complete -c quenlow -n '__fish_seen_subcommand_from tag untag' -l write-xmp -d 'Merge the keywords into XMP sidecars'
complete -c quenlow -n '__fish_seen_subcommand_from tag untag' -l xmp-name -x -a 'image.ext.xmp image.xmp' -d 'The sidecar name'
complete -c quenlow -n '__fish_seen_subcommand_from tag untag' -l write-embedded -d 'Merge the keywords into the image files'
complete -c quenlow -n '__fish_seen_subcommand_from tag untag' -l keep-mtime -d 'A rewritten file keeps its modification time'
complete -c quenlow -n '__fish_seen_subcommand_from tag untag' -l dry-run -d 'Tell what would change, writing nothing'
complete -c quenlow -n '__fish_seen_subcommand_from tag' -l remove-stale -d 'Also remove the keywords of rules the image no longer passes'

complete -c quenlow -n '__fish_seen_subcommand_from stats' -l svg -r -F -d 'Also draw the histogram as an SVG picture'
complete -c quenlow -n '__fish_seen_subcommand_from stats' -l all-unmatched -d 'Name every image that matches no rule'

complete -c quenlow -n '__fish_seen_subcommand_from new' -l examples -d 'The example rules'
complete -c quenlow -n '__fish_seen_subcommand_from new' -l force -d 'Replace a rule file that exists'

complete -c quenlow -n '__fish_seen_subcommand_from set' -l name -x -d 'The new attribute name'
complete -c quenlow -n '__fish_seen_subcommand_from set' -l condition -x -d 'The new condition'
complete -c quenlow -n '__fish_seen_subcommand_from add set' -l category -x -d 'The category path, parts joined by \\'
complete -c quenlow -n '__fish_seen_subcommand_from add set' -l tolerance -x -d 'How far every comparison is loosened'
complete -c quenlow -n '__fish_seen_subcommand_from add' -l off -d 'Add the rule switched off'
complete -c quenlow -n '__fish_seen_subcommand_from add' -l at -x -d 'The position of the new rule'
