/*
 * Keeps one lazily built BatchSeams and swaps a new set in, returning the old.
 */
#include "batch_seams.h"

BatchSeams &Batchwrk() {
    static BatchSeams seams;
    return seams;
}

BatchSeams SetBatchSeams(BatchSeams seams) {
    BatchSeams old = std::move(Batchwrk());
    Batchwrk() = std::move(seams);
    return old;
}
