# Sourced by the whole-program tests of dsmplay: bytes written in little-endian order, and a
# builder of the small songs they play.

bytes() { for b in "$@"; do printf "\\x$(printf %02x "$b")"; done; }
le16() { bytes $(($1 & 255)) $(($1 >> 8 & 255)); }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }
zeros() { head -c "$1" /dev/zero; }

# A song of one channel and one empty pattern, played at 125 BPM from every position of its
# order list, printed to standard output.
empty_song() { # name (four letters), positions, speed
  printf RIFF; le32 $((4 + 8 + 192 + 8 + 66)); printf DSMF
  printf SONG; le32 192
  printf '%s' "$1"; zeros 24; zeros 8
  le16 "$2"; le16 0; le16 1; le16 1 # orders, samples, patterns, channels
  bytes 64 32 "$3" 125              # global volume, master volume, speed, BPM
  for _ in $(seq 16); do bytes 64; done
  zeros 128                         # order list: pattern 0
  printf PATT; le32 66; le16 66; zeros 64
}
