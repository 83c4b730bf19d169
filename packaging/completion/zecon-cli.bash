# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion of zecon-cli: subcommands, options, COM names, files, and
# the makers of the registry and the captions of a maker's buttons (asked of
# zecon-cli itself, with the options typed so far).

# Offers the words that `zecon-cli complete "$@"` prints, one a line, which
# begin as the word being completed does ($cur and $given of the caller).
# A registry may come from anyone: its words are never expanded (compgen -W
# would run a $(...) in one), and each is offered quoted, so that the line it
# lands in reads back that word and nothing else.
_zecon_cli_offer() {
  local word quoted
  while IFS= read -r word; do
    printf -v quoted '%q' "$word"
    [[ $quoted == "$cur"* ]] && COMPREPLY+=("$quoted")
  done < <(zecon-cli "${given[@]}" complete "$@" 2>/dev/null)
  # Readline replaces only what follows the word's last break (a colon, an equals sign).
  local kept=${cur%"${cur##*[=:]}"}
  [[ -n $kept ]] && COMPREPLY=("${COMPREPLY[@]#"$kept"}")
}

# The registry's maker that the word $1 of the line stands for, in REPLY: the
# word as this completion quotes a maker, or the maker in single or double
# quotes. The word is compared with each maker, never evaluated (bash has no
# unquoting that expands nothing; bash-completion's dequote runs a $(...)).
_zecon_cli_maker_of() {
  local maker quoted single double
  while IFS= read -r maker; do
    printf -v quoted '%q' "$maker"
    single=${maker//"'"/"'\\''"}
    double=${maker//"\\"/"\\\\"}
    double=${double//"\$"/"\\\$"}
    double=${double//"\`"/"\\\`"}
    double=${double//"\""/"\\\""}
    if [[ $1 == "$quoted" || $1 == "'$single'" || $1 == "\"$double\"" ]]; then
      REPLY=$maker
      return 0
    fi
  done < <(zecon-cli "${given[@]}" complete makers 2>/dev/null)
  return 1
}

_zecon_cli() {
  local cur prev words cword REPLY
  # A colon or an equals sign in a maker does not split the word.
  _init_completion -n =: || return

  local common="--port --handshake --registry --config -q --quiet -v --verbose --json --help"
  local subcommands="ports info list send learn transfer set clock timer serve help"
  local sub="" timer_sub="" registering="" i
  local -a given=()  # the common options typed so far, for the registry's words
  local -a args=()   # the subcommand's own words: no option, no option's value
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --port | --registry | --config) given+=("${words[i]}" "${words[i + 1]}"); ((i++)) ;;
      --port=* | --registry=* | --config=*) given+=("${words[i]}") ;;
      --handshake | --first | --code | --count | --comment | --correct | --wait | --memory | --signal | \
        --mqtt | --mqtt-ca | --mqtt-password-file | --discovery-prefix | --node-id | --name | --http | \
        --http-cert | --http-key) ((i++)) ;;
      # Their value may be left out: an option typed after them is none.
      --lirc | --lirc-listen) [[ ${words[i + 1]} != -* ]] && ((i++)) ;;
      # MAKER CATEGORY NUMBER follow it.
      --register) registering=1 ;;
      -*) ;;
      *)
        if [[ -z $sub ]]; then sub=${words[i]}
        elif [[ $sub == timer && -z $timer_sub ]]; then timer_sub=${words[i]}
        else args+=("${words[i]}")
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
                  --http --http-new-token --http-cert --http-key --take-over" ;;
    esac
    [[ -z $sub ]] && own="--version"
    COMPREPLY=($(compgen -W "$common $own" -- "$cur"))
    return
  fi

  case $sub in
    "") COMPREPLY=($(compgen -W "$subcommands" -- "$cur")) ;;
    help)
      if ((${#args[@]} == 0)); then
        COMPREPLY=($(compgen -W "${subcommands% help}" -- "$cur"))
      elif [[ ${#args[@]} == 1 && ${args[0]} == timer ]]; then
        COMPREPLY=($(compgen -W "get put clear" -- "$cur"))
      fi ;;
    timer)
      if [[ -z $timer_sub ]]; then
        COMPREPLY=($(compgen -W "get put clear" -- "$cur"))
      elif [[ $timer_sub == get || $timer_sub == put ]] && ((${#args[@]} == 0)); then
        _filedir
      fi ;;
    set)
      ((${#args[@]} == 0)) && COMPREPLY=($(compgen -W "date time adjust password answer wait ratio" -- "$cur")) ;;
    send | transfer | learn)
      # MAKER CATEGORY, then send's NUMBER or CAPTION; learn's after --register.
      [[ $sub == learn && -z $registering ]] && return
      case ${#args[@]} in
        0) _zecon_cli_offer makers ;;
        1)
          local categories="TV1 TV2 VTR1 VTR2 USER"
          [[ $sub == send ]] && categories+=" TV VTR"
          COMPREPLY=($(compgen -W "$categories" -- "$cur")) ;;
        2)
          # The captions of the maker's buttons in the category, as send takes them.
          [[ $sub == send ]] && _zecon_cli_maker_of "${args[0]}" && _zecon_cli_offer captions "$REPLY" "${args[1]}" ;;
      esac ;;
  esac
}
complete -F _zecon_cli zecon-cli
