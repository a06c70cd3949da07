#pragma once

#include <QByteArray>

// Buffers the size of a whole library file (tens of megabytes at 100,000 snippets). Filling fresh
// memory costs a page fault per 4 KiB page, and on a virtual machine each fault is dear: for a
// 60 MB file the faults took longer than reading, hashing or writing it. Asking for huge pages
// where the system grants them on request cuts that to one fault per 2 MiB.
namespace LargeBuffer {

// `bytes.reserve(capacity)`, with huge pages requested for the reserved memory when it is large
// enough to hold any. Changes nothing else: where huge pages are unavailable it is a plain reserve.
void reserve(QByteArray &bytes, qsizetype capacity);

} // namespace LargeBuffer
