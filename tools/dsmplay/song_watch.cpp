/*
 * Compares each position with the one seen last; Wrapped, once set, stays set.
 */
#include "tools/dsmplay/song_watch.h"

bool SongWrapped(SongWatch& w, const DSMMusicInfo& Info) {
    if (!w.Wrapped && Info.OrderPosition == 0 && (w.Order != 0 || Info.PatternRow < w.Row))
        w.Wrapped = true;
    w.Order = Info.OrderPosition;
    w.Row = Info.PatternRow;
    return w.Wrapped;
}
