// The list of the assets that a renderer made, oldest first. Deleting the assets deletes every one still
// listed, whatever its holders: each one still referenced is logged as the holder's fault.
#pragma once

namespace Draw {

class Asset;

class Warehouse {
 public:
  Warehouse();
  virtual ~Warehouse();
  Warehouse(const Warehouse&) = delete;
  Warehouse& operator=(const Warehouse&) = delete;

  // Constant time.
  void append(Asset* asset);
  // Unlinks the first node of the asset; nothing when it is not listed.
  void remove(Asset* asset);
  // Deletes every listed asset from the head; each deletion unlinks its node.
  void deleteAssets();

 private:
  struct Node {
    Asset* asset;
    Node* next;
  };

  Node* head_;
  Node** tail_;
};

}  // namespace Draw
