/*
 * Holds assets in a singly linked list whose tail pointer addresses the last link, so an append
 * needs no walk.
 */
#include "warehouse.h"

#include "asset.h"
#include "render_log.h"

namespace Draw {

namespace {

const char kSourceFile[] = "draw/warehouse";

}  // namespace

Warehouse::Warehouse() : head_(nullptr), tail_(&head_) {}

Warehouse::~Warehouse() { deleteAssets(); }

void Warehouse::append(Asset* asset) {
  Node* node = new Node{asset, nullptr};
  *tail_ = node;
  tail_ = &node->next;
}

void Warehouse::remove(Asset* asset) {
  for (Node** link = &head_; *link; link = &(*link)->next) {
    Node* node = *link;
    if (node->asset != asset) continue;
    *link = node->next;
    // With the last node gone, tail_ must return to the link before it, or the next append would
    // write into freed memory.
    if (tail_ == &node->next) tail_ = link;
    delete node;
    return;
  }
}

void Warehouse::deleteAssets() {
  while (head_) {
    Asset* asset = head_->asset;
    if (asset->references() != 0) {
      JDRAW_LOG_ERROR("Draw::Renderer: asset still referenced at destruction");
    }
    delete asset;
  }
}

}  // namespace Draw
