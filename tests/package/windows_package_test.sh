#!/usr/bin/env bash
# windows_package_test.sh - the zip and the installer as Windows users meet
# them, under Wine: what the zip holds, what the installer declares (its
# version, its scale awareness, no demand for an administrator), silent
# installs for all users and for one user, installing twice, an upgrade and
# an uninstall while Quennic runs, and a second install into another folder.
# Each must do the job and end with status 0, or end with another status:
# never fail and say success.
#
#   windows_package_test.sh ZIP INSTALLER WINE-LOADER WINE-PREFIX
#
# Wine runs every program as an administrator, so the per-user install is
# chosen on the command line (/CurrentUser), as a standard user gets it.
# Needs an X server (DISPLAY) and xdotool, to see the program's window.
set -uo pipefail
zip=$(realpath "$1") installer=$(realpath "$2") wine=$3
export WINEPREFIX=$4 WINEDEBUG=-all

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d)
running=
trap 'rm -rf "$work"; [ -n "$running" ] && kill "$running" 2>/dev/null' EXIT

# Windows' answers with Unix line endings.
win() { "$wine" "$@" 2>/dev/null | tr -d '\r'; }
unix_path() { win winepath -u "$1"; }

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Quennic'
# A value of the uninstall entry under ROOT (HKLM or HKCU), empty if none.
entry() { win reg query "$1\\$uninstall_key" /v "$2" | sed -n "s/^ *$2 *REG_[A-Z]* *//p"; }

all_users=$(unix_path 'C:\Program Files\Quennic')
one_user=$(unix_path "$(win cmd /c echo %LOCALAPPDATA%)\\Programs\\Quennic")
elsewhere_windows='C:\Quennic elsewhere'
elsewhere=$(unix_path "$elsewhere_windows")
all_menu=$(unix_path "$(win cmd /c echo %ProgramData%)\\Microsoft\\Windows\\Start Menu\\Programs")

# Leaves no Quennic in the prefix, whatever the last run left.
clean() {
    for root in HKLM HKCU; do
        win reg delete "$root\\$uninstall_key" /f >/dev/null
    done
    rm -rf "$all_users" "$one_user" "$elsewhere" "$all_menu/Quennic.lnk"
}

# Runs the installer with these arguments; its status.
run() {
    "$wine" "$@" >/dev/null 2>&1
    echo $?
}

# Runs this Windows command line as it stands, from a batch file (Wine would
# quote an argument with spaces, and an uninstaller takes its folder,
# _?=FOLDER, unquoted, to run from there and be waited for); its status.
run_line() {
    printf '%s\r\nexit /b %%errorlevel%%\r\n' "$1" >"$work/line.bat"
    "$wine" cmd /c "$(win winepath -w "$work/line.bat")" >/dev/null 2>&1
    echo $?
}

# Starts the installed program in FOLDER and waits for its window.
start_program() {
    "$wine" "$1/quennic.exe" >/dev/null 2>&1 &
    running=$!
    if ! timeout 60 xdotool search --sync --onlyvisible --name '^Quennic$' >/dev/null; then
        fail "$2: the installed program showed no window"
    fi
}

# True once the program started last has ended, within 20 s.
program_ended() {
    for _ in $(seq 200); do
        if ! kill -0 "$running" 2>/dev/null; then
            running=
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# The zip: the program, a README for Windows users and the licence, the two
# texts with Windows' line endings.
cmake -E chdir "$work" cmake -E tar xf "$zip" || fail "the zip cannot be unpacked"
unpacked=$(find "$work" -maxdepth 1 -mindepth 1 -type d | head -n 1)
for file in quennic.exe README.txt LICENSE.txt; do
    [ -f "$unpacked/$file" ] || fail "the zip holds no $file"
done
for file in README.txt LICENSE.txt; do
    if [ -f "$unpacked/$file" ] && grep -q $'[^\r]$\|^$' "$unpacked/$file"; then
        fail "$file has lines that do not end in CR LF"
    fi
done
grep -q "Toggle Culling" "$unpacked/README.txt" 2>/dev/null || fail "README.txt does not name the controls"

# The installer: a version resource, aware of the screen's scale, and run
# by a standard user as they are, never demanding an administrator.
strings -el "$installer" | grep -qx "$(basename "$installer" | sed 's/^quennic-\(.*\)-win64.exe$/\1/')" ||
    fail "the installer has no version resource"
manifest=$(strings "$installer" | grep -o '<assembly.*</assembly>')
[[ $manifest == *'<dpiAware'*'>true</dpiAware>'* ]] || fail "the installer is not aware of the screen's scale"
[[ $manifest == *'requestedExecutionLevel level="highestAvailable"'* ]] ||
    fail "the installer does not run as the user who starts it"

clean
# For all users, twice: both succeed, and leave one entry with what Apps &
# features shows.
for attempt in first second; do
    status=$(run "$installer" /S)
    [ "$status" = 0 ] || fail "the $attempt install for all users ended with status $status"
done
[ -f "$all_users/quennic.exe" ] || fail "the install for all users holds no quennic.exe"
cp "$all_users/quennic.exe" "$work/installed.exe" 2>/dev/null
[ -f "$all_menu/Quennic.lnk" ] || fail "the install for all users made no Start menu entry"
[ "$(entry HKLM InstallLocation)" = 'C:\Program Files\Quennic' ] || fail "the entry names no InstallLocation"
for value in EstimatedSize NoModify NoRepair; do
    win reg query "HKLM\\$uninstall_key" /v "$value" | grep -q REG_DWORD || fail "the entry's $value is not a DWORD"
done
[ "$(entry HKLM NoModify)" = 0x1 ] || fail "the entry's NoModify is not 1"

# An upgrade while the program runs: the program is closed and replaced.
printf 'the earlier build' >>"$all_users/quennic.exe"
start_program "$all_users" "the upgrade"
status=$(run "$installer" /S)
if [ "$status" = 0 ]; then
    cmp -s "$all_users/quennic.exe" "$work/installed.exe" ||
        fail "the upgrade said success and left the earlier quennic.exe"
    program_ended || fail "the upgrade said success and left the program running"
else
    echo "the upgrade while the program runs ended with status $status"
fi

# An uninstall while the program runs: all of it goes, or it says it failed
# and all of it stays.
start_program "$all_users" "the uninstall"
status=$(run_line '"C:\Program Files\Quennic\Uninstall.exe" /S /AllUsers _?=C:\Program Files\Quennic')
if [ "$status" = 0 ]; then
    [ ! -e "$all_users/quennic.exe" ] || fail "the uninstall said success and left quennic.exe"
    [ -z "$(entry HKLM DisplayName)" ] || fail "the uninstall said success and left its entry"
    [ ! -e "$all_menu/Quennic.lnk" ] || fail "the uninstall said success and left its Start menu entry"
    program_ended || fail "the uninstall said success and left the program running"
else
    [ -e "$all_users/quennic.exe" ] && [ -n "$(entry HKLM DisplayName)" ] && [ -e "$all_users/Uninstall.exe" ] ||
        fail "the uninstall failed (status $status) and still removed part of Quennic"
fi
[ -n "$running" ] && kill "$running" 2>/dev/null
running=

clean
# A second install into another folder: the first copy goes, and the entry
# names the second.
[ "$(run "$installer" /S)" = 0 ] || fail "the install before the one elsewhere failed"
status=$(run_line "\"$(win winepath -w "$installer")\" /S /D=$elsewhere_windows")
[ "$status" = 0 ] || fail "the install into another folder ended with status $status"
[ -f "$elsewhere/quennic.exe" ] || fail "the install into another folder holds no quennic.exe"
[ ! -e "$all_users/quennic.exe" ] || fail "the install into another folder left the first copy behind"
[ "$(entry HKLM InstallLocation)" = "$elsewhere_windows" ] || fail "the entry does not name the other folder"

clean
# For one user: into their own programs folder and their own entry, and
# gone again with the entry's quiet uninstall.
status=$(run "$installer" /S /CurrentUser)
[ "$status" = 0 ] || fail "the install for one user ended with status $status"
[ -f "$one_user/quennic.exe" ] || fail "the install for one user is not in their own programs folder"
[ -n "$(entry HKCU DisplayName)" ] || fail "the install for one user made no entry of theirs"
[ -z "$(entry HKLM DisplayName)" ] || fail "the install for one user made an entry for all users"
quiet=$(entry HKCU QuietUninstallString)
case "$quiet" in
*Uninstall.exe*/CurrentUser*/S) ;;
*) fail "the entry's quiet uninstall is \"$quiet\"" ;;
esac
status=$(run_line "$quiet _?=$(entry HKCU InstallLocation)")
[ "$status" = 0 ] || fail "the uninstall for one user ended with status $status"
[ ! -e "$one_user/quennic.exe" ] || fail "the uninstall for one user left quennic.exe"
[ -z "$(entry HKCU DisplayName)" ] || fail "the uninstall for one user left its entry"

clean
if [ "$failures" -gt 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "the zip and the installer did what they said"
