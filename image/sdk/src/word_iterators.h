// The iterators of the formats whose pixels are whole words (8888, 565, 5551, 4444, grey, 8-bit palette): class
// templates over the word and the format class, with the format's conversion compiled in. Types 6 to 8 and 10
// use the Swap instances, types 1 to 3, 5, 11 and 12 the NoSwap ones.
#pragma once

#include <algorithm>
#include <cstddef>

#include "block_average.h"
#include "jimage/pixel_iterator.h"
#include "pixel_address.h"

namespace Image {

// The format's conversions, picked at compile time. Grey and the 8-bit palette have no swapped form.
template <class Word, class F, bool Swapped>
class WordCodec {
 protected:
  static Maths::Color4b decode(F* format, Word word) {
    if constexpr (Swapped) {
      return format->decodeSwapped(word);
    } else {
      return format->decode(word);
    }
  }
  static Word encode(F* format, const Maths::Color4b& color) {
    if constexpr (Swapped) {
      return format->encodeSwapped(color);
    } else {
      return format->encode(color);
    }
  }
};

// Single pixels. The cursor moves by pointer steps and jumps by the stride at the end of a row; the walk ends
// when the cursor reaches the byte after the last row.
template <class Word, class F, bool Swapped>
class WordIterator : public PixelIteratorImpl, private WordCodec<Word, F, Swapped> {
  using Codec = WordCodec<Word, F, Swapped>;

 public:
  WordIterator(F* format, Pixmap* pixmap)
      : PixelIteratorImpl(format, pixmap),
        format_(format),
        cursor_(static_cast<Word*>(pixmap->data())),
        end_(isEmpty(pixmap) ? cursor_ : wordAddress<Word>(0, pixmap->height(), pixmap)),
        width_(pixmap->width()),
        strideWords_(pixmap->stride() / sizeof(Word)),
        column_(0) {}

  Maths::Color4b get() override { return Codec::decode(format_, *cursor_); }
  void set(const Maths::Color4b& color) override { *cursor_ = Codec::encode(format_, color); }
  // Runs move along a row at a time, so that the conversion loop has no row test inside.
  unsigned int getRun(Maths::Color4b* buffer, unsigned int n) override {
    unsigned int done = 0;
    while (cursor_ < end_ && done < n) {
      const unsigned int count = std::min(n - done, width_ - column_);
      for (unsigned int i = 0; i < count; ++i) buffer[done + i] = Codec::decode(format_, cursor_[i]);
      done += count;
      advance(count);
    }
    return done;
  }
  unsigned int setRun(const Maths::Color4b* buffer, unsigned int n) override {
    unsigned int done = 0;
    while (cursor_ < end_ && done < n) {
      const unsigned int count = std::min(n - done, width_ - column_);
      for (unsigned int i = 0; i < count; ++i) cursor_[i] = Codec::encode(format_, buffer[done + i]);
      done += count;
      advance(count);
    }
    return done;
  }
  bool next() override {
    advance(1);
    return cursor_ < end_;
  }
  bool valid() override { return cursor_ < end_; }
  void seek(unsigned int x, unsigned int y) override { cursor_ = wordAddress<Word>(x, y, pixmap()); }

 private:
  static bool isEmpty(const Pixmap* pixmap) { return pixmap->width() == 0 || pixmap->height() == 0; }
  // Moves `count` pixels on, at most to the end of the row; from there to the first pixel of the next row.
  void advance(unsigned int count) {
    cursor_ += count;
    column_ += count;
    if (column_ == width_) {
      column_ = 0;
      cursor_ = cursor_ - width_ + strideWords_;
    }
  }

  F* format_;
  Word* cursor_;
  Word* end_;
  unsigned int width_;
  std::size_t strideWords_;
  unsigned int column_;
};

// Two-by-two blocks; a last odd column or row is never visited. The cursor is null once the walk has ended,
// and from the start when the pixmap holds no whole block.
template <class Word, class F, bool Swapped>
class WordBlockIterator : public PixelIteratorImpl, private WordCodec<Word, F, Swapped> {
  using Codec = WordCodec<Word, F, Swapped>;

 public:
  WordBlockIterator(F* format, Pixmap* pixmap)
      : PixelIteratorImpl(format, pixmap),
        format_(format),
        cursor_(pixmap->width() >= 2 && pixmap->height() >= 2 ? static_cast<Word*>(pixmap->data()) : nullptr),
        x_(0),
        y_(0),
        width_(pixmap->width()),
        height_(pixmap->height()),
        strideWords_(pixmap->stride() / sizeof(Word)) {}

  Maths::Color4b get() override { return blockColor(); }
  // The colour is narrowed once and stored into all four pixels.
  void set(const Maths::Color4b& color) override {
    const Word word = Codec::encode(format_, color);
    Word* const above = cursor_ + strideWords_;
    cursor_[0] = cursor_[1] = above[0] = above[1] = word;
  }
  unsigned int getRun(Maths::Color4b* buffer, unsigned int n) override {
    unsigned int done = 0;
    for (; cursor_ && done < n; step()) buffer[done++] = blockColor();
    return done;
  }
  bool next() override { return step(); }
  bool valid() override { return cursor_ != nullptr; }
  void seek(unsigned int x, unsigned int y) override { cursor_ = wordAddress<Word>(x, y, pixmap()); }

 private:
  Maths::Color4b blockColor() const {
    const Word* const above = cursor_ + strideWords_;
    return averageOfFour(Codec::decode(format_, cursor_[0]), Codec::decode(format_, cursor_[1]),
                         Codec::decode(format_, above[0]), Codec::decode(format_, above[1]));
  }
  bool step() {
    x_ += 2;
    if (x_ + 2 <= width_) {
      cursor_ += 2;
      return true;
    }
    x_ = 0;
    y_ += 2;
    if (y_ + 2 > height_) {
      cursor_ = nullptr;
      y_ = 0;
      return false;
    }
    cursor_ = wordAddress<Word>(0, y_, pixmap());
    return true;
  }

  F* format_;
  Word* cursor_;
  unsigned int x_;
  unsigned int y_;
  unsigned int width_;
  unsigned int height_;
  std::size_t strideWords_;
};

template <class Word, class F>
class PixelIteratorSwap final : public WordIterator<Word, F, true> {
 public:
  using WordIterator<Word, F, true>::WordIterator;
};

template <class Word, class F>
class PixelIteratorNoSwap final : public WordIterator<Word, F, false> {
 public:
  using WordIterator<Word, F, false>::WordIterator;
};

template <class Word, class F>
class DoublePixelIteratorSwap final : public WordBlockIterator<Word, F, true> {
 public:
  using WordBlockIterator<Word, F, true>::WordBlockIterator;
};

template <class Word, class F>
class DoublePixelIteratorNoSwap final : public WordBlockIterator<Word, F, false> {
 public:
  using WordBlockIterator<Word, F, false>::WordBlockIterator;
};

// What createIterator makes for a word format: mode 0 single pixels, mode 1 blocks, nothing for another mode.
template <class Word, class F>
PixelIterator* createNoSwapIterator(F* format, Pixmap* pixmap, unsigned int mode) {
  if (mode == 0) return new PixelIteratorNoSwap<Word, F>(format, pixmap);
  if (mode == 1) return new DoublePixelIteratorNoSwap<Word, F>(format, pixmap);
  return nullptr;
}

template <class Word, class F>
PixelIterator* createSwapIterator(F* format, Pixmap* pixmap, unsigned int mode) {
  if (mode == 0) return new PixelIteratorSwap<Word, F>(format, pixmap);
  if (mode == 1) return new DoublePixelIteratorSwap<Word, F>(format, pixmap);
  return nullptr;
}

}  // namespace Image
