#!/usr/bin/env bash
# Measures every shipped sound with sox and says whether the levels are where they belong:
# each effect at -16 dBFS RMS (within 3 dB), and the music, as the player hears it (the file's
# level times the main menu's music volume times the mixer's music gain), 8 to 10 dB under the
# effects' mean. Exit code 1 when one is off.
#
#   tools/check-sounds.sh           (needs sox with ogg/vorbis; Debian: apt-get install sox)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v sox >/dev/null || { echo "sox is missing" >&2; exit 2; }

# The music source's volume in the main menu and the mixer's music gain (audio.hpp).
music_volume=$(grep -o '"clip": "music.ogg"[^}]*"volume": [0-9.]*' scenes/MainMenu.json | grep -o '[0-9.]*$')
music_gain=$(grep -o 'music_gain = [0-9.]*' src/platform/backend_sdl/audio.hpp | grep -o '[0-9.]*$')

rms() { sox "$1" -n stats 2>&1 | awk '/^RMS lev dB/ {print $4}'; }

bad=0 sum=0 n=0
for f in assets/sounds/*.wav; do
    r=$(rms "$f")
    ok=$(awk -v r="$r" 'BEGIN {print (r >= -19 && r <= -13) ? "ok" : "OFF"}')
    printf '%-34s %7.2f dBFS RMS  %s\n' "$f" "$r" "$ok"
    [ "$ok" = ok ] || bad=1
    sum=$(awk -v s="$sum" -v r="$r" 'BEGIN {print s + r}')
    n=$((n + 1))
done
mean=$(awk -v s="$sum" -v n="$n" 'BEGIN {printf "%.2f", s / n}')
m=$(rms assets/sounds/music.ogg)
played=$(awk -v m="$m" -v v="$music_volume" -v g="$music_gain" 'BEGIN {printf "%.2f", m + 20 * log(v * g) / log(10)}')
under=$(awk -v a="$mean" -v p="$played" 'BEGIN {printf "%.2f", a - p}')
ok=$(awk -v u="$under" 'BEGIN {print (u >= 8 && u <= 10) ? "ok" : "OFF"}')
printf '%-34s %7.2f dBFS RMS in the file, %.2f as played (volume %s, gain %s)\n' \
    assets/sounds/music.ogg "$m" "$played" "$music_volume" "$music_gain"
printf 'effects average %.2f dBFS RMS; the music sits %.2f dB under them  %s\n' "$mean" "$under" "$ok"
[ "$ok" = ok ] || bad=1
exit $bad
