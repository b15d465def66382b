// The batch state and the request answer that the error reporter shares with
// the batch runtime and the request mode. The batch runtime owns the state's
// changes; the request mode clears AnswerText before each request and writes
// it into the answer file.
#pragma once

#include <QString>
#include <QtGlobal>

// Values of BatchMode.
constexpr qint16 kBatchIdle = 0;
constexpr qint16 kBatchRecording = 1;
constexpr qint16 kBatchPlaying = 2;
constexpr qint16 kBatchHalted = 4;
constexpr qint16 kBatchDebugging = 8;
constexpr qint16 kBatchEndOfFile = 16;

// The batch state: 0 idle, 1 recording, 2 playing, 4 halted, 8 debugging,
// 16 end of file reached.
extern qint16 BatchMode;

// The messages collected for the answer file of the request being served.
extern QString AnswerText;

// True while the request mode serves a request (from reading the request
// file to writing its answer). Error reports go into AnswerText only then.
bool ServingRequest();

// Marks the serving of one request for as long as it lives. Scopes nest.
class RequestServingScope {
public:
    RequestServingScope();
    ~RequestServingScope();
    RequestServingScope(const RequestServingScope &) = delete;
    RequestServingScope &operator=(const RequestServingScope &) = delete;
};
