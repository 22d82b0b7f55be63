# Completes one command line in an interactive zsh, as a user's Tab would, and prints every
# word the completion offered, one a line.
#   zsh -f complete_zsh.zsh COMPLETION_FOLDER OUT_FILE LINE
# zsh completes only in an interactive shell at a terminal: the shell runs in a pseudo-terminal
# (zpty), and compadd, through which every completion function offers its words, also writes
# them to OUT_FILE.
zmodload zsh/zpty || exit 3
folder=$1 out=$2 line=$3
: >"$out"
zpty shell zsh -f -i
zpty -w shell "PS1='' RPROMPT=''; fpath=($folder \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell "compadd() { local -a offered; builtin compadd -A offered \"\$@\"; print -rl -- \$offered >>$out; builtin compadd \"\$@\"; }"
zpty -w shell "zstyle ':completion:*' menu no"
zpty -w -n shell "$line"$'\t'
# The words arrive once the shell has read the Tab; a little more time lets the last ones in.
for i in {1..100}; do [[ -s $out ]] && break; sleep 0.1; done
sleep 0.5
zpty -d shell
cat "$out"
