// Execution contexts on stacks of our own. On x86-64 a small switch saves the callee-saved registers, the stack
// pointer and the floating-point control words; elsewhere, or with JSYS_COOP_UCONTEXT defined, glibc's ucontext
// does the switch. Address-sanitizer, thread-sanitizer and valgrind builds are told about every stack and every
// switch.
#include "common/context.h"

#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__x86_64__) && !defined(JSYS_COOP_UCONTEXT)
#define JSYS_COOP_STACK_SWITCH 1
#else
#include <ucontext.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define JSYS_COOP_ASAN 1
#endif

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define JSYS_COOP_TSAN 1
#endif

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define JSYS_COOP_VALGRIND 1
#endif

struct CoopContext {
#ifdef JSYS_COOP_STACK_SWITCH
  void* stackPointer;
#else
  ucontext_t state;
#endif
  // The stack with its guard page below; null for an adopted thread.
  unsigned char* mapping;
  size_t mappingSize;
  CoopContextStart start;
  void* argument;
#ifdef JSYS_COOP_ASAN
  // The sanitizer's fake stack of the context (for use-after-return checks) and the stack's bounds.
  void* fakeStack;
  const void* stackBottom;
  size_t stackSize;
#endif
#ifdef JSYS_COOP_TSAN
  // The thread sanitizer's own record of the context.
  void* sanitizerFiber;
#endif
#ifdef JSYS_COOP_VALGRIND
  unsigned stackId;
#endif
};

namespace {

size_t pageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

unsigned char* usableBottom(const CoopContext* context) { return context->mapping + pageSize(); }

size_t usableSize(const CoopContext* context) { return context->mappingSize - pageSize(); }

#ifdef JSYS_COOP_ASAN
// The context being switched away from, so that the one switched to can learn the bounds of an adopted thread's
// stack from the sanitizer.
CoopContext* switchingFrom = nullptr;

void beginSwitch(CoopContext* from, CoopContext* to, bool leaving) {
  switchingFrom = from;
  __sanitizer_start_switch_fiber(leaving ? nullptr : &from->fakeStack, to->stackBottom, to->stackSize);
}

void endSwitch(CoopContext* self) {
  const void* previousBottom = nullptr;
  size_t previousSize = 0;
  __sanitizer_finish_switch_fiber(self->fakeStack, &previousBottom, &previousSize);
  if (!switchingFrom->mapping) {
    switchingFrom->stackBottom = previousBottom;
    switchingFrom->stackSize = previousSize;
  }
}
#else
void beginSwitch(CoopContext*, CoopContext*, bool) {}
void endSwitch(CoopContext*) {}
#endif

#ifdef JSYS_COOP_TSAN
void recordAdoptedThread(CoopContext* context) { context->sanitizerFiber = __tsan_get_current_fiber(); }
void recordNewContext(CoopContext* context) { context->sanitizerFiber = __tsan_create_fiber(0); }
void forgetNewContext(CoopContext* context) { __tsan_destroy_fiber(context->sanitizerFiber); }
// Told just before the switch; what one context did happens before what the next one does.
void announceSwitch(CoopContext* to) { __tsan_switch_to_fiber(to->sanitizerFiber, 0); }
#else
void recordAdoptedThread(CoopContext*) {}
void recordNewContext(CoopContext*) {}
void forgetNewContext(CoopContext*) {}
void announceSwitch(CoopContext*) {}
#endif

bool mapStack(CoopContext* context, size_t size) {
  const size_t page = pageSize();
  const size_t usable = (size + page - 1) / page * page;
  const size_t total = usable + page;
  // Reserved, not committed: a page takes memory only once the stack reaches it.
  void* mapping =
      mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) return false;
  if (mprotect(mapping, page, PROT_NONE) != 0) {
    munmap(mapping, total);
    return false;
  }
  context->mapping = static_cast<unsigned char*>(mapping);
  context->mappingSize = total;
#ifdef JSYS_COOP_ASAN
  context->stackBottom = usableBottom(context);
  context->stackSize = usable;
#endif
#ifdef JSYS_COOP_VALGRIND
  context->stackId = VALGRIND_STACK_REGISTER(usableBottom(context), usableBottom(context) + usable);
#endif
  return true;
}

void unmapStack(CoopContext* context) {
#ifdef JSYS_COOP_VALGRIND
  VALGRIND_STACK_DEREGISTER(context->stackId);
#endif
#ifdef JSYS_COOP_ASAN
  // Frames that never returned leave poisoned shadow behind; whatever is mapped here next must not inherit it.
  ASAN_UNPOISON_MEMORY_REGION(usableBottom(context), usableSize(context));
#endif
  munmap(context->mapping, context->mappingSize);
}

[[noreturn]] void runStart(CoopContext* self) {
  endSwitch(self);
  self->start(self->argument);
  abort();
}

#ifdef JSYS_COOP_STACK_SWITCH

extern "C" {
// Pushes the callee-saved registers and the control words, stores the stack pointer through the first argument,
// loads the second as the stack pointer and pops the same from there.
__attribute__((visibility("hidden"))) void jsysCoopSwitchStack(void** saveStackPointer, void* loadStackPointer);
// The first return address of a new stack: calls r13 with r12 as its argument.
__attribute__((visibility("hidden"))) void jsysCoopEnterStack();
}

asm(R"(
  .pushsection .text
  .globl jsysCoopSwitchStack
  .hidden jsysCoopSwitchStack
  .type jsysCoopSwitchStack, @function
  .p2align 4
jsysCoopSwitchStack:
  pushq %rbp
  pushq %rbx
  pushq %r12
  pushq %r13
  pushq %r14
  pushq %r15
  subq $16, %rsp
  stmxcsr 8(%rsp)
  fnstcw 12(%rsp)
  movq %rsp, (%rdi)
  movq %rsi, %rsp
  ldmxcsr 8(%rsp)
  fldcw 12(%rsp)
  addq $16, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rbx
  popq %rbp
  ret
  .size jsysCoopSwitchStack, .-jsysCoopSwitchStack

  .globl jsysCoopEnterStack
  .hidden jsysCoopEnterStack
  .type jsysCoopEnterStack, @function
  .p2align 4
jsysCoopEnterStack:
  movq %r12, %rdi
  callq *%r13
  ud2
  .size jsysCoopEnterStack, .-jsysCoopEnterStack
  .popsection
)");

// The saved frame, from the saved stack pointer up, as jsysCoopSwitchStack pushes it.
struct SavedFrame {
  uint64_t unused;
  uint32_t mxcsr;
  uint16_t x87ControlWord;
  uint16_t padding;
  uint64_t r15, r14, r13, r12, rbx, rbp;
  uint64_t returnAddress;
};
static_assert(sizeof(SavedFrame) == 72, "the frame must match the pushes of jsysCoopSwitchStack");

void prepareStack(CoopContext* context) {
  // The frame sits 8 bytes off a 16-byte boundary, so that the entry's call is made on an aligned stack.
  const uintptr_t top = reinterpret_cast<uintptr_t>(usableBottom(context) + usableSize(context)) & ~uintptr_t{15};
  SavedFrame* frame = reinterpret_cast<SavedFrame*>(top - 16 - sizeof(SavedFrame));
  *frame = SavedFrame{};
  // A new context starts with the floating-point modes of the thread that made it.
  frame->mxcsr = __builtin_ia32_stmxcsr();
  asm volatile("fnstcw %0" : "=m"(frame->x87ControlWord));
  frame->r12 = reinterpret_cast<uint64_t>(context);
  frame->r13 = reinterpret_cast<uint64_t>(&runStart);
  frame->returnAddress = reinterpret_cast<uint64_t>(&jsysCoopEnterStack);
  context->stackPointer = frame;
}

void swapStacks(CoopContext* from, CoopContext* to) { jsysCoopSwitchStack(&from->stackPointer, to->stackPointer); }

[[noreturn]] void resume(CoopContext* from, CoopContext* to) {
  swapStacks(from, to);
  abort();
}

#else

// makecontext passes int arguments only: the context's address comes in two halves.
void enterNewContext(unsigned high, unsigned low) {
  runStart(reinterpret_cast<CoopContext*>((static_cast<uintptr_t>(high) << 32) | low));
}

void prepareStack(CoopContext* context) {
  getcontext(&context->state);
  context->state.uc_stack.ss_sp = usableBottom(context);
  context->state.uc_stack.ss_size = usableSize(context);
  context->state.uc_link = nullptr;
  const uintptr_t address = reinterpret_cast<uintptr_t>(context);
  makecontext(&context->state, reinterpret_cast<void (*)()>(&enterNewContext), 2,
              static_cast<unsigned>(address >> 32), static_cast<unsigned>(address));
}

void swapStacks(CoopContext* from, CoopContext* to) { swapcontext(&from->state, &to->state); }

[[noreturn]] void resume(CoopContext*, CoopContext* to) {
  setcontext(&to->state);
  abort();
}

#endif

}  // namespace

CoopContext* adoptCoopContext() {
  CoopContext* context = static_cast<CoopContext*>(calloc(1, sizeof(CoopContext)));
  if (context) recordAdoptedThread(context);
  return context;
}

CoopContext* createCoopContext(size_t size, CoopContextStart start, void* argument) {
  CoopContext* context = static_cast<CoopContext*>(calloc(1, sizeof(CoopContext)));
  if (!context) return nullptr;
  if (!mapStack(context, size)) {
    free(context);
    return nullptr;
  }
  context->start = start;
  context->argument = argument;
  prepareStack(context);
  recordNewContext(context);
  return context;
}

void switchCoopContext(CoopContext* from, CoopContext* to) {
  beginSwitch(from, to, false);
  announceSwitch(to);
  swapStacks(from, to);
  endSwitch(from);
}

void leaveCoopContext(CoopContext* from, CoopContext* to) {
  beginSwitch(from, to, true);
  announceSwitch(to);
  resume(from, to);
}

void destroyCoopContext(CoopContext* context) {
  if (context->mapping) {
    forgetNewContext(context);
    unmapStack(context);
  }
  free(context);
}
