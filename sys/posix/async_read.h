// Reads that run on the I/O worker thread while the host thread goes on. A finished read waits until the host
// thread delivers it: its completion routine runs only there, inside deliverFinishedReads. A read its caller
// waits for may be left queued: the worker begins it once the host thread has other work, and the host thread
// makes it itself when it would otherwise only wait. A forked child starts a worker of its own when it next
// queues, delivers or waits for a read.
#pragma once

#include <stdint.h>

namespace jsys {

struct AsyncRead {
  AsyncRead* next;
  int fd;
  uint32_t offset;
  uint32_t size;
  unsigned char* destination;
  // The bytes read, or -1 when the read failed.
  int32_t result;
  void (*complete)(AsyncRead* read);
  // Whoever waits for the read.
  void* owner;
};

// Queues the read for the worker. False when the worker thread cannot be started.
bool startAsyncRead(AsyncRead* read);
// Queues the read without waking the worker, for a caller that waits for it. False when the worker thread
// cannot be started.
bool queueAsyncRead(AsyncRead* read);
// Wakes the worker for the reads left queued.
void startQueuedReads();
// A read the worker has not begun yet is taken off its queue and finishes with 0 bytes; a read it has begun
// runs to its end.
void cancelAsyncRead(AsyncRead* read);
// Runs the completion routines of the finished reads, one at a time.
void deliverFinishedReads();
// Waits until a finished read is ready for delivery.
void waitForFinishedReads();
// Waits until a finished read is ready for delivery or the nanoseconds have passed (UINT64_MAX: no limit),
// even while no read is in flight. While the worker is idle and no read hook is set, the read at the head of
// the queue is made on the calling thread instead.
void waitForFinishedRead(uint64_t nanoseconds);

// Reads size bytes at offset, fewer at the end of the file; -1 when the read fails.
int32_t readAt(int fd, unsigned char* destination, uint32_t size, uint32_t offset);

}  // namespace jsys
