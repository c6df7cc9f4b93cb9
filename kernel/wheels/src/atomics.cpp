// The atomic operation table: five entries that start on first-use routines; the first call of any operation
// fills the whole table for the machine's processor count and then goes through the entry filled.
#include "jkwheels/atomics.h"

#include "jkwheels/atomics_test_hooks.h"
#include "jsys/task.h"

namespace {

// Add and subtract return the word's new value; set returns the mask it was given and clear
// returns the inverted mask, so neither of those tells what the word held.
typedef int (*WordOperation)(volatile uint32_t* word, uint32_t operand);
typedef int (*BitOperation)(char volatile* bits, uint32_t bit);

struct OperationTable {
  WordOperation set;
  WordOperation clear;
  WordOperation add;
  WordOperation subtract;
  BitOperation testAndSet;
};

// The bit string is addressed as 32-bit words, so bit 37 is bit 5 of the second word; its start
// must be aligned for such a word.
volatile uint32_t* wordOfBit(char volatile* bits, uint32_t bit) {
  return reinterpret_cast<volatile uint32_t*>(bits) + bit / 32;
}

uint32_t maskOfBit(uint32_t bit) { return uint32_t(1) << (bit % 32); }

// The plain forms serve a machine with one processor: each is a single read-modify-write instruction, which no
// interrupt can split, so threads preempted on that processor still see whole changes. Only other processors
// need the bus lock.
#if defined(__x86_64__) || defined(__i386__)
int plainSet(volatile uint32_t* word, uint32_t bits) {
  __asm__ __volatile__("orl %1, %0" : "+m"(*word) : "r"(bits) : "memory", "cc");
  return static_cast<int>(bits);
}

int plainClear(volatile uint32_t* word, uint32_t bits) {
  __asm__ __volatile__("andl %1, %0" : "+m"(*word) : "r"(~bits) : "memory", "cc");
  return static_cast<int>(~bits);
}

// The exchange-and-add leaves the old value in the register that held n. A word of 5 with n 3
// becomes 8 while previous turns into 5, and adding n again gives the 8 returned without a second
// read of the word.
int plainAdd(volatile uint32_t* word, uint32_t n) {
  uint32_t previous = n;
  __asm__ __volatile__("xaddl %1, %0" : "+m"(*word), "+r"(previous) : : "memory", "cc");
  return static_cast<int>(previous + n);
}

// Unsigned negation wraps, so taking 1 away adds 0xFFFFFFFF and a word of 5 ends as 4.
int plainSubtract(volatile uint32_t* word, uint32_t n) { return plainAdd(word, 0u - n); }

int plainTestAndSet(char volatile* bits, uint32_t bit) {
  volatile uint32_t* const word = wordOfBit(bits, bit);
  unsigned char wasSet = 0;
  // With a register operand the instruction could reach past the named word, so the bit is reduced
  // to 0 to 31 after its word is chosen. The carry flag receives the bit's former value, and setc
  // must read it before another instruction changes it.
  __asm__ __volatile__("btsl %2, %0\n\tsetc %1" : "+m"(*word), "=q"(wasSet) : "r"(bit % 32) : "memory", "cc");
  return wasSet;
}
#else
// Outside x86 the plain forms are still indivisible, but the relaxed order puts no order on the
// accesses around them.
int plainSet(volatile uint32_t* word, uint32_t bits) {
  __atomic_fetch_or(word, bits, __ATOMIC_RELAXED);
  return static_cast<int>(bits);
}

int plainClear(volatile uint32_t* word, uint32_t bits) {
  __atomic_fetch_and(word, ~bits, __ATOMIC_RELAXED);
  return static_cast<int>(~bits);
}

int plainAdd(volatile uint32_t* word, uint32_t n) {
  return static_cast<int>(__atomic_add_fetch(word, n, __ATOMIC_RELAXED));
}

int plainSubtract(volatile uint32_t* word, uint32_t n) {
  return static_cast<int>(__atomic_sub_fetch(word, n, __ATOMIC_RELAXED));
}

int plainTestAndSet(char volatile* bits, uint32_t bit) {
  const uint32_t previous = __atomic_fetch_or(wordOfBit(bits, bit), maskOfBit(bit), __ATOMIC_RELAXED);
  return (previous & maskOfBit(bit)) != 0 ? 1 : 0;
}
#endif

int lockedSet(volatile uint32_t* word, uint32_t bits) {
  __atomic_fetch_or(word, bits, __ATOMIC_SEQ_CST);
  return static_cast<int>(bits);
}

int lockedClear(volatile uint32_t* word, uint32_t bits) {
  __atomic_fetch_and(word, ~bits, __ATOMIC_SEQ_CST);
  return static_cast<int>(~bits);
}

int lockedAdd(volatile uint32_t* word, uint32_t n) {
  return static_cast<int>(__atomic_add_fetch(word, n, __ATOMIC_SEQ_CST));
}

int lockedSubtract(volatile uint32_t* word, uint32_t n) {
  return static_cast<int>(__atomic_sub_fetch(word, n, __ATOMIC_SEQ_CST));
}

// The test uses the value from before the change: when several callers race for a clear bit, just
// one of them gets 0.
int lockedTestAndSet(char volatile* bits, uint32_t bit) {
  const uint32_t previous = __atomic_fetch_or(wordOfBit(bits, bit), maskOfBit(bit), __ATOMIC_SEQ_CST);
  return (previous & maskOfBit(bit)) != 0 ? 1 : 0;
}

// Declared early because the first-use table needs their addresses, while their bodies need the
// live table defined after it.
int firstSet(volatile uint32_t* word, uint32_t bits);
int firstClear(volatile uint32_t* word, uint32_t bits);
int firstAdd(volatile uint32_t* word, uint32_t n);
int firstSubtract(volatile uint32_t* word, uint32_t n);
int firstTestAndSet(char volatile* bits, uint32_t bit);

const OperationTable firstUseTable = {firstSet, firstClear, firstAdd, firstSubtract, firstTestAndSet};
const OperationTable plainTable = {plainSet, plainClear, plainAdd, plainSubtract, plainTestAndSet};
const OperationTable lockedTable = {lockedSet, lockedClear, lockedAdd, lockedSubtract, lockedTestAndSet};

OperationTable operations = firstUseTable;
// A negative value leaves the count to the system; 0 and up replace it.
int processorCountOverride = -1;

template <typename Entry>
void storeEntry(Entry* entry, Entry value) {
  __atomic_store_n(entry, value, __ATOMIC_RELEASE);
}

template <typename Entry>
Entry loadEntry(Entry* entry) {
  return __atomic_load_n(entry, __ATOMIC_ACQUIRE);
}

int processorCount() {
  if (processorCountOverride >= 0) return processorCountOverride;
  int count = 1;
  if (JIF_ProcessorCount(&count) != 0) count = 1;
  return count;
}

// The entries change one by one, so another thread may meet a mix of old and new ones. An entry
// still on its first-use routine just makes that thread fill the table again.
void fillTable(const OperationTable& chosen) {
  storeEntry(&operations.set, chosen.set);
  storeEntry(&operations.clear, chosen.clear);
  storeEntry(&operations.add, chosen.add);
  storeEntry(&operations.subtract, chosen.subtract);
  storeEntry(&operations.testAndSet, chosen.testAndSet);
}

void chooseOperations() { fillTable(processorCount() <= 1 ? plainTable : lockedTable); }

int firstSet(volatile uint32_t* word, uint32_t bits) {
  chooseOperations();
  return loadEntry(&operations.set)(word, bits);
}

int firstClear(volatile uint32_t* word, uint32_t bits) {
  chooseOperations();
  return loadEntry(&operations.clear)(word, bits);
}

int firstAdd(volatile uint32_t* word, uint32_t n) {
  chooseOperations();
  return loadEntry(&operations.add)(word, n);
}

int firstSubtract(volatile uint32_t* word, uint32_t n) {
  chooseOperations();
  return loadEntry(&operations.subtract)(word, n);
}

int firstTestAndSet(char volatile* bits, uint32_t bit) {
  chooseOperations();
  return loadEntry(&operations.testAndSet)(bits, bit);
}

}  // namespace

int atomic_set_int(volatile uint32_t* word, uint32_t bits) { return loadEntry(&operations.set)(word, bits); }

int atomic_clear_int(volatile uint32_t* word, uint32_t bits) { return loadEntry(&operations.clear)(word, bits); }

int atomic_add_int(volatile uint32_t* word, uint32_t n) { return loadEntry(&operations.add)(word, n); }

int atomic_subtract_int(volatile uint32_t* word, uint32_t n) { return loadEntry(&operations.subtract)(word, n); }

int atomic_testandset(char volatile* bits, uint32_t bit) { return loadEntry(&operations.testAndSet)(bits, bit); }

// Putting the first-use routines back makes the next operation choose again, with this count; a
// negative count returns the choice to the system's number.
void atomic_chooseForProcessors(int count) {
  processorCountOverride = count;
  fillTable(firstUseTable);
}

// One entry speaks for the table because fillTable replaces all five; add is the third stored, so
// during a fill the last two may still be old.
bool atomic_tableFilled() { return loadEntry(&operations.add) != firstAdd; }

bool atomic_tableLocked() { return loadEntry(&operations.add) == lockedAdd; }
