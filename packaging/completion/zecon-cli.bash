# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion of zecon-cli: subcommands, options, COM names and the
# makers of the registry (asked of zecon-cli itself, with the options typed so far).
_zecon_cli() {
  local cur prev words cword
  # A colon or an equals sign in a maker does not split the word.
  _init_completion -n =: || return

  local common="--port --handshake --registry --config -q --quiet -v --verbose --json --help"
  local subcommands="ports info list send learn transfer set clock timer serve help"
  local sub="" timer_sub="" i
  local -a given=()  # the common options typed so far, for the makers' registry
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --port | --registry | --config) given+=("${words[i]}" "${words[i + 1]}"); ((i++)) ;;
      --handshake) ((i++)) ;;
      -*) ;;
      *)
        if [[ -z $sub ]]; then sub=${words[i]}
        elif [[ $sub == timer && -z $timer_sub ]]; then timer_sub=${words[i]}
        fi ;;
    esac
  done

  case $prev in
    --port) COMPREPLY=($(compgen -W "COM1 COM2 COM3 COM4 COM5" -- "$cur")); _filedir; return ;;
    --registry | --config) _filedir; return ;;
    --handshake) COMPREPLY=($(compgen -W "none cts-dsr" -- "$cur")); return ;;
    --first) COMPREPLY=($(compgen -W "code data" -- "$cur")); return ;;
    --code | --comment | --correct | --wait | --memory | --signal | --count) return ;;
    --mqtt | --discovery-prefix | --node-id | --name | --http) return ;;
    --mqtt-ca | --mqtt-password-file | --http-cert | --http-key) _filedir; return ;;
    # Their value may be left out: an option typed after them is one.
    --lirc) [[ $cur != -* ]] && { _filedir; return; } ;;
    --lirc-listen) [[ $cur != -* ]] && return ;;
  esac

  if [[ $cur == -* ]]; then
    local own=""
    case $sub in
      send) own="--code --first --count" ;;
      learn) own="--register --comment --correct --wait" ;;
      transfer) own="--memory --signal" ;;
      clock) own="--from-pc" ;;
      serve) own="--mqtt --mqtt-ca --mqtt-password-file --discovery-prefix --node-id --name --lirc --lirc-listen
                  --http --http-new-token --http-cert --http-key" ;;
    esac
    [[ -z $sub ]] && own="--version"
    COMPREPLY=($(compgen -W "$common $own" -- "$cur"))
    return
  fi

  case $sub in
    "") COMPREPLY=($(compgen -W "$subcommands" -- "$cur")) ;;
    help) COMPREPLY=($(compgen -W "$subcommands" -- "$cur")) ;;
    timer)
      if [[ -z $timer_sub ]]; then
        COMPREPLY=($(compgen -W "get put clear" -- "$cur"))
      elif [[ $timer_sub == get || $timer_sub == put ]]; then
        _filedir
      fi ;;
    set)
      [[ $prev == set ]] && COMPREPLY=($(compgen -W "date time adjust password answer wait ratio" -- "$cur")) ;;
    send | transfer | learn)
      # MAKER CATEGORY: the maker right after the subcommand (or --register), then the category.
      if [[ $prev == "$sub" || $prev == --register ]]; then
        # A registry may come from anyone: its makers are never expanded
        # (compgen -W would run a $(...) in one), and each is offered quoted,
        # so that the line it lands in reads back the maker and nothing else.
        local maker quoted
        while IFS= read -r maker; do
          printf -v quoted '%q' "$maker"
          [[ $quoted == "$cur"* ]] && COMPREPLY+=("$quoted")
        done < <(zecon-cli "${given[@]}" complete makers 2>/dev/null)
        # Readline replaces only what follows the word's last break (a colon, an equals sign).
        local kept=${cur%"${cur##*[=:]}"}
        [[ -n $kept ]] && COMPREPLY=("${COMPREPLY[@]#"$kept"}")
      elif [[ ${words[cword - 2]} == "$sub" || ${words[cword - 2]} == --register ]]; then
        local categories="TV1 TV2 VTR1 VTR2 USER"
        [[ $sub == send ]] && categories+=" TV VTR"
        COMPREPLY=($(compgen -W "$categories" -- "$cur"))
      fi ;;
  esac
}
complete -F _zecon_cli zecon-cli
