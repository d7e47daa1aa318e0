#!/usr/bin/env bash
# Makes every sound of the game with sox: one line per sound. The generated files are committed,
# so players and builds need no sox; run this again only to change a sound.
#
#   tools/make-sounds.sh            (needs sox with ogg/vorbis; Debian: apt-get install sox)
set -euo pipefail
cd "$(dirname "$0")/../assets/sounds"
command -v sox >/dev/null || { echo "sox is missing" >&2; exit 1; }

export SOX_OPTS="-R"            # repeatable noise: the same files on every run
O="-r 22050 -c 1 -b 16"          # every effect: 16-bit mono 22050 Hz
P="-r 22050 -c 1 -p"             # a piped part

# effects ---------------------------------------------------------------------------------------
sox -n $O click.wav synth 0.045 sine 1700 sine 2600 fade q 0.001 0.045 0.04 vol 0.7
sox -n $O pop.wav synth 0.11 sine 320-1100 fade q 0.002 0.11 0.08 vol 0.8
sox -n $O pour.wav synth 1.6 pinknoise vol 0.5 highpass 300 lowpass 2400 tremolo 7 35 fade q 0.2 1.6 0.5 norm -5
sox -n $O blender_loop.wav synth 2 square 96 vol 0.22 synth 2 pinknoise mix tremolo 24 45 lowpass 1500 vol 0.9
sox -n $O crunch.wav synth 0.28 whitenoise vol 0.5 lowpass 3200 highpass 400 tremolo 34 95 fade q 0.003 0.28 0.2 norm -2
sox -m -v 0.6 "|sox -n $P synth 0.5 pluck 1047 fade q 0 0.5 0.45" -v 0.55 "|sox -n $P synth 0.45 pluck 1319 fade q 0 0.45 0.4 pad 0.09" -v 0.5 "|sox -n $P synth 0.4 pluck 1568 fade q 0 0.4 0.35 pad 0.18" -v 0.5 "|sox -n $P synth 0.5 pluck 2093 fade q 0 0.5 0.45 pad 0.27" $O sparkle.wav vol 0.9
sox -n $O whoosh.wav synth 0.5 pinknoise vol 0.5 highpass 500 lowpass 3500 fade h 0.25 0.5 0.25 norm -4
sox -n $O roll.wav synth 1.2 brownnoise vol 0.5 lowpass 500 tremolo 5 55 fade q 0.12 1.2 0.3 norm -4
sox -m -v 0.7 "|sox -n $P synth 0.12 whitenoise vol 0.5 highpass 2200 fade q 0.002 0.12 0.1" -v 0.8 "|sox -n $P synth 0.12 sine 180-90 fade q 0.002 0.12 0.1" $O cut.wav
sox -n $O brush.wav synth 0.6 pinknoise vol 0.5 highpass 1500 lowpass 5500 tremolo 6 70 fade q 0.1 0.6 0.25 norm -7
sox -m -v 0.7 "|sox -n $P synth 0.5 whitenoise vol 0.5 lowpass 2200 fade q 0.004 0.5 0.45" -v 0.6 "|sox -n $P synth 0.25 sine 900-300 fade q 0.01 0.25 0.2 pad 0.05" $O splash.wav
sox -n $O tick.wav synth 0.025 sine 3000 fade q 0 0.025 0.022 vol 0.6
sox -m -v 0.7 "|sox -n $P synth 1.2 pluck 1568 fade q 0 1.2 1.1" -v 0.35 "|sox -n $P synth 1.2 sine 3136 fade q 0.002 1.2 1.15" $O ding.wav
sox -m -v 0.7 "|sox -n $P synth 0.35 sawtooth 190-120 lowpass 700 tremolo 18 60 fade q 0.05 0.35 0.1" -v 0.9 "|sox -n $P synth 0.18 brownnoise lowpass 300 fade q 0.002 0.18 0.15 pad 0.33" $O door.wav
sox -n $O freeze.wav synth 1.3 sine 2400-3200 sine 3600-2800 tremolo 14 60 fade q 0.05 1.3 0.6 vol 0.35 reverb 40
sox -m -v 0.8 "|sox -n $P synth 0.09 sine 700-260 fade q 0.002 0.09 0.07" -v 0.4 "|sox -n $P synth 0.08 pinknoise lowpass 1200 fade q 0.002 0.08 0.07 pad 0.02" $O plop.wav
sox -n $O glug.wav synth 1.4 sine 220 vol 0.4 synth 1.4 brownnoise mix tremolo 9 80 lowpass 900 fade q 0.1 1.4 0.4 norm -5
sox "|sox -n $P synth 0.14 pluck 523 fade q 0 0.14 0.05" "|sox -n $P synth 0.14 pluck 659 fade q 0 0.14 0.05" "|sox -n $P synth 0.14 pluck 784 fade q 0 0.14 0.05" "|sox -n $P synth 0.5 pluck 1047 pluck 1319 fade q 0 0.5 0.4" $O yay.wav remix - vol 0.9

# Every effect is brought to one loudness, -16 dBFS RMS, so that none is a shout next to the
# others; the limiter keeps the few peaks this lifts below full scale.
for f in *.wav; do
    rms=$(sox "$f" -n stats 2>&1 | awk '/^RMS lev dB/ {print $4}')
    db=$(awk -v r="$rms" 'BEGIN {printf "%.2f", -16 - r}')
    case "$db" in -*) sox "$f" "$f.tmp.wav" gain "$db" ;; *) sox "$f" "$f.tmp.wav" gain -l "$db" ;; esac
    mv "$f.tmp.wav" "$f"
done

# music: a soft 24 s loop in C major at 120 beats a minute, chords C G Am F three times: a
# plucked tune in quarter notes, a plucked bass on every half bar and a quiet sine pad, mixed and
# softened. Each part is a row of piped notes that sox plays one after another.
pl() { printf "'|sox -n -r 22050 -p synth %s pluck %s fade q 0.005 %s %s vol %s'" "$2" "$1" "$2" "$3" "$4"; }
pad() { printf "'|sox -n -r 22050 -p synth 2 sine %s sine %s sine %s remix - fade q 0.3 2 0.6 vol 0.07'" "$1" "$2" "$3"; }
mel="E5 G5 C6 G5 D5 G5 B5 G5 C5 E5 A5 E5 F5 A5 C6 A5 E5 G5 E5 C5 D5 B4 D5 G5 E5 C5 E5 A5 F5 C5 A4 C5 G5 E5 C6 E5 G5 D5 B5 D5 A5 E5 C6 E5 A5 F5 C5 F5"
bass="C3 C3 G2 G2 A2 A2 F2 F2 C3 C3 G2 G2 A2 A2 F2 F2 C3 C3 G2 G2 A2 A2 F2 F2"
chords="C4:E4:G4 B3:D4:G4 A3:C4:E4 A3:C4:F4"
eval sox -m -v 0.9 "\"|sox $(for m in $mel; do pl "$m" 0.5 0.3 0.32; echo -n ' '; done) -p\"" -v 0.9 "\"|sox $(for b in $bass; do pl "$b" 1 0.6 0.5; echo -n ' '; done) -p\"" -v 1 "\"|sox $(for r in 1 2 3; do for c in $chords; do pad ${c//:/ }; echo -n ' '; done; done) -p\"" -r 22050 -c 1 -C 3 music.ogg lowpass 3000 vol 0.8
