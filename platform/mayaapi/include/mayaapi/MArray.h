// The growable arrays that the API's calls fill: paths, plugs and node handles in order.
#pragma once

#include <vector>

template <class Element>
class MArray {
 public:
  unsigned int length() const { return static_cast<unsigned int>(elements_.size()); }
  void append(const Element& element) { elements_.push_back(element); }
  void clear() { elements_.clear(); }
  const Element& operator[](unsigned int index) const { return elements_.at(index); }

 private:
  std::vector<Element> elements_;
};
