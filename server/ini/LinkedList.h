#pragma once
// A doubly linked list of item pointers with a current position, as the INI
// parser keeps its sections and lines. The list never owns its items: whoever
// fills it deletes them. Every operation answers true for success; a list whose
// validity flag was cleared refuses every operation.

#include <memory>
#include <new>
#include <string>

#include "platform/Types.h"

template <typename T>
class CLinkedList {
  struct Node;

 public:
  // A node's place, to come back to without a walk; good while its node is in the list.
  class Position {
   public:
    Position() = default;

   private:
    friend class CLinkedList;
    explicit Position(Node* node) : node_(node) {}
    Node* node_ = nullptr;
  };

  explicit CLinkedList(const char* name = nullptr) : name_(name ? name : "Unknown") {}
  ~CLinkedList() { RemoveAll(); }

  CLinkedList(const CLinkedList&) = delete;
  // Takes the other list's name and items (shared, in order); a failure marks
  // this list not valid.
  CLinkedList& operator=(const CLinkedList& other) {
    if (this == &other) return *this;
    RemoveAll();
    name_ = other.name_;
    for (Node* node = other.first_; node; node = node->next) {
      if (!Append(node->item)) {
        valid_ = false;
        break;
      }
    }
    return *this;
  }

  bool Append(T* item) {
    if (!valid_) return false;
    Node* node = new (std::nothrow) Node{last_, nullptr, item};
    if (!node) return false;
    if (last_) {
      last_->next = node;
    } else {
      first_ = node;
      current_ = node;
    }
    last_ = node;
    ++count_;
    return true;
  }

  bool InsertBeforeCurrent(T* item) {
    if (!valid_) return false;
    if (!first_) return Append(item);
    if (!current_) {
      valid_ = false;  // a non-empty list always has a position; losing it is corruption
      return false;
    }
    Node* node = new (std::nothrow) Node{current_->previous, current_, item};
    if (!node) return false;
    if (current_->previous) {
      current_->previous->next = node;
    } else {
      first_ = node;
    }
    current_->previous = node;
    ++count_;
    return true;
  }

  bool InsertAfterCurrent(T* item) {
    if (!valid_) return false;
    if (!first_) return Append(item);
    if (!current_) return false;
    Node* node = new (std::nothrow) Node{current_, current_->next, item};
    if (!node) return false;
    if (current_->next) {
      current_->next->previous = node;
    } else {
      last_ = node;
    }
    current_->next = node;
    ++count_;
    return true;
  }

  // Unlinks the current node; the next node becomes current, else the previous one.
  bool RemoveCurrent(T** item = nullptr) {
    if (!valid_ || !current_) return false;
    Node* node = current_;
    if (node->previous) {
      node->previous->next = node->next;
    } else {
      first_ = node->next;
    }
    if (node->next) {
      node->next->previous = node->previous;
    } else {
      last_ = node->previous;
    }
    current_ = node->next ? node->next : node->previous;
    if (item) *item = node->item;
    delete node;
    --count_;
    return true;
  }

  bool First(T** item = nullptr) { return moveTo(first_, item); }
  bool Last(T** item = nullptr) { return moveTo(last_, item); }
  bool Next(T** item = nullptr) { return current_ && moveTo(current_->next, item); }
  bool Previous(T** item = nullptr) { return current_ && moveTo(current_->previous, item); }

  bool Current(T** item) const {
    if (!valid_ || !current_) return false;
    if (item) *item = current_->item;
    return true;
  }

  // Makes the node that holds the item current; false when no node holds it.
  bool MoveTo(const T* item) {
    if (!valid_) return false;
    for (Node* node = first_; node; node = node->next) {
      if (node->item == item) {
        current_ = node;
        return true;
      }
    }
    return false;
  }

  // Makes the node at the position current; false for an empty position.
  bool MoveTo(Position position) {
    if (!valid_ || !position.node_) return false;
    current_ = position.node_;
    return true;
  }
  Position LastPosition() const { return Position(last_); }

  ULONG Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  bool IsValid() const { return valid_; }
  const std::string& Name() const { return name_; }

  // Removes every node; the items stay with their owner.
  bool RemoveAll() {
    if (!valid_) return false;
    while (first_) {
      Node* next = first_->next;
      delete first_;
      first_ = next;
    }
    last_ = nullptr;
    current_ = nullptr;
    count_ = 0;
    return true;
  }

  // A new list with the same name, the same items and the same current position.
  std::unique_ptr<CLinkedList> Copy() const {
    if (!valid_) return nullptr;
    std::unique_ptr<CLinkedList> copy(new (std::nothrow) CLinkedList(name_.c_str()));
    if (!copy) return nullptr;
    for (Node* node = first_; node; node = node->next) {
      if (!copy->Append(node->item)) return nullptr;
      if (node == current_) copy->current_ = copy->last_;
    }
    return copy;
  }

 private:
  struct Node {
    Node* previous;
    Node* next;
    T* item;
  };

  bool moveTo(Node* node, T** item) {
    if (!valid_ || !node) return false;
    current_ = node;
    if (item) *item = node->item;
    return true;
  }

  std::string name_;
  Node* first_ = nullptr;
  Node* last_ = nullptr;
  Node* current_ = nullptr;
  ULONG count_ = 0;
  bool valid_ = true;
};
