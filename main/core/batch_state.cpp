/*
 * Shared batch state, with a depth counter so ServingRequest holds until the outermost scope ends.
 */
#include "core/batch_state.h"

qint16 BatchMode = kBatchIdle;
QString AnswerText;

namespace {
int servingDepth = 0;
}

bool ServingRequest() { return servingDepth > 0; }

RequestServingScope::RequestServingScope() { ++servingDepth; }

RequestServingScope::~RequestServingScope() { --servingDepth; }
