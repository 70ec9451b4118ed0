#!/usr/bin/env bash
# Builds the Debian package from this build tree, checks what it holds and what it depends on,
# unpacks it into a scratch root, then starts the installed program under a temporary home:
# once in snapshot mode, once as the desktop menu starts it, until its site has been created.
set -euo pipefail
BUILD=$1
DEB=$2
fail() { echo "ÉCHEC : $*" >&2; exit 1; }

cd "$BUILD"
rm -f "$DEB"
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; fail "cpack"; }
[ -f "$DEB" ] || fail "pas de paquet $DEB"

WORK=$(mktemp -d)
PROGRAM_PID=""
cleanup() {
  [ -n "$PROGRAM_PID" ] && kill -KILL "$PROGRAM_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

dpkg-deb -c "$DEB" | awk '{print $NF}' >"$WORK/contents"
for f in ./usr/bin/reparation \
         ./usr/share/applications/fr.parc.reparation.desktop \
         ./usr/share/metainfo/fr.parc.reparation.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/reparation.png \
         ./usr/share/icons/hicolor/128x128/apps/reparation.png \
         ./usr/share/icons/hicolor/256x256/apps/reparation.png \
         ./usr/share/icons/hicolor/scalable/apps/reparation.svg \
         ./usr/share/reparation/etat/bon_suivi.fr3; do
  grep -qxF "$f" "$WORK/contents" || fail "le paquet ne contient pas $f"
done
if grep -q '^\./home\|^\./root\|^\./tmp' "$WORK/contents"; then fail "le paquet écrit hors de /usr"; fi

DEPENDS=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $DEPENDS"
for d in libqt6widgets6 libfbclient2 firebird3.0-server-core qt6-translations-l10n fonts-dejavu-core libssl3; do
  grep -q "$d" <<<"$DEPENDS" || fail "dépendance absente : $d"
done
# The program speaks to Firebird through its own client library, not through Qt's SQL module.
if grep -q "libqt6sql6" <<<"$DEPENDS"; then fail "dépendance inutile : module SQL de Qt"; fi
# Every dependency can be met from the machine's package sources.
if command -v apt-get >/dev/null; then
  apt-get -s -q install "$(realpath "$DEB")" >"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log"; fail "apt-get ne sait pas installer le paquet"; }
fi

ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT"
desktop-file-validate "$ROOT/usr/share/applications/fr.parc.reparation.desktop"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$ROOT/usr/share/metainfo/fr.parc.reparation.metainfo.xml"
fi
grep -q '^Exec=reparation$' "$ROOT/usr/share/applications/fr.parc.reparation.desktop" || fail "Exec"

export HOME="$WORK/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME
export FIREBIRD_LOCK="$WORK/lock"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$FIREBIRD_LOCK"
cd "$HOME"

"$ROOT/usr/bin/reparation" --snapshot "$WORK/shots" >"$WORK/snapshot.log" 2>&1 || { cat "$WORK/snapshot.log"; fail "mode snapshot"; }
[ -s "$WORK/shots/TMenu_principale.png" ] || fail "pas de capture de la fenêtre principale"
[ ! -e "$HOME/.local/share/reparation" ] || fail "le mode snapshot a créé un site dans le dossier de l'utilisateur"

# As from the menu: no --site, started in the home folder.
SITE="$HOME/.local/share/reparation"
"$ROOT/usr/bin/reparation" >"$WORK/menu.log" 2>&1 &
PROGRAM_PID=$!
for _ in $(seq 1 120); do
  [ -f "$SITE/data/REPARATION.FDB" ] && [ -f "$SITE/etat/bon_suivi.fr3" ] && break
  kill -0 "$PROGRAM_PID" 2>/dev/null || { cat "$WORK/menu.log"; fail "le programme s'est arrêté"; }
  sleep 0.5
done
[ -f "$SITE/data/REPARATION.FDB" ] || { cat "$WORK/menu.log"; fail "site non créé dans $SITE"; }
sleep 1
kill -TERM "$PROGRAM_PID"
rc=0
wait "$PROGRAM_PID" || rc=$?
PROGRAM_PID=""
[ "$rc" -eq 0 ] || { cat "$WORK/menu.log"; fail "code de sortie $rc après SIGTERM"; }
ls "$SITE"/data/*.TRV >/dev/null 2>&1 && fail "un dossier d'exemple a été créé sans --sample"

# A template the user edited survives the next start.
echo "<!-- modifié -->" >>"$SITE/etat/bon_suivi.fr3"
edited=$(md5sum <"$SITE/etat/bon_suivi.fr3")
"$ROOT/usr/bin/reparation" >"$WORK/menu2.log" 2>&1 &
PROGRAM_PID=$!
sleep 3
kill -TERM "$PROGRAM_PID"
wait "$PROGRAM_PID" || true
PROGRAM_PID=""
[ "$(md5sum <"$SITE/etat/bon_suivi.fr3")" = "$edited" ] || fail "un modèle modifié a été remplacé"
echo "Paquet $(basename "$DEB") : contenu, dépendances, entrée de menu et premier démarrage vérifiés."
