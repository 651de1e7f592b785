#include "imaging/core/HuffmanStream.h"

#include <algorithm>

#include "imaging/core/FileException.h"

namespace {

constexpr int kMaxDecodeBits = 32;

}  // namespace

bool CHuffmanStream::Reset(int symbolBits) {
  symbols_.DeleteAll();
  codes_.DeleteAll();
  list_.clear();
  nodes_.clear();
  symbolBits_ = std::clamp(symbolBits, 1, 32);
  return true;
}

CHuffmanCodeNode* CHuffmanStream::FindSymbol(DWORD symbol) const {
  return CHuffmanTreeNode::Find(symbols_, symbol, symbolBits_);
}

CHuffmanCodeNode* CHuffmanStream::NewNode(DWORD symbol, int length) {
  nodes_.push_back(std::make_unique<CHuffmanCodeNode>(symbol, length));
  CHuffmanCodeNode* node = nodes_.back().get();
  CHuffmanTreeNode::Insert(symbols_, symbol, symbolBits_, node);
  return node;
}

bool CHuffmanStream::AddCode(DWORD symbol, int length) {
  if ((symbolBits_ < 32 && symbol >> symbolBits_) || length < 0 || length > kMaxDecodeBits) return false;
  if (FindSymbol(symbol)) return false;
  NewNode(symbol, length)->InsertSorted(list_, false);
  return true;
}

bool CHuffmanStream::AddCount(DWORD symbol, ULONGLONG n) {
  if (symbolBits_ < 32 && symbol >> symbolBits_) return false;
  CHuffmanCodeNode* node = FindSymbol(symbol);
  if (!node) node = NewNode(symbol, 0);
  node->m_count += n;
  return true;
}

bool CHuffmanStream::BuildLengths(int maxLength) {
  std::list<CHuffmanCodeNode*> byCount;
  symbols_.CollectLeaves(byCount, true);
  for (CHuffmanCodeNode* node : byCount) {
    node->m_length = 0;
    node->m_chain = nullptr;
  }
  const auto lengthen = [](CHuffmanCodeNode* node, int& largest) {
    CHuffmanCodeNode* last = node;
    for (; node; node = node->m_chain) {
      largest = std::max(largest, ++node->m_length);
      last = node;
    }
    return last;
  };
  int largest = 0;
  while (byCount.size() > 1) {
    CHuffmanCodeNode* v1 = byCount.front();
    byCount.pop_front();
    CHuffmanCodeNode* v2 = byCount.front();
    byCount.pop_front();
    v1->m_count += v2->m_count;
    v2->m_count = 0;
    v1->InsertSorted(byCount, true);
    lengthen(v1, largest)->m_chain = v2;
    lengthen(v2, largest);
  }

  list_.clear();
  symbols_.CollectLeaves(list_, false);
  std::vector<LONG> bits(static_cast<std::size_t>(largest) + 1, 0);
  for (const CHuffmanCodeNode* node : list_) ++bits[static_cast<std::size_t>(node->m_length)];
  for (int i = largest; i > maxLength && i >= 2; --i) {
    while (bits[i] > 0) {
      int j = i - 2;
      while (j >= 0 && bits[j] == 0) --j;
      if (j < 0) break;
      bits[i] -= 2;
      bits[i - 1] += 1;
      bits[j + 1] += 2;
      bits[j] -= 1;
    }
  }
  auto node = list_.begin();
  for (std::size_t length = 0; length < bits.size(); ++length)
    for (LONG k = 0; k < bits[length] && node != list_.end(); ++k, ++node)
      (*node)->m_length = static_cast<int>(length);
  return true;
}

bool CHuffmanStream::GenerateCodes() {
  codes_.DeleteAll();
  ULONGLONG code = 0;
  int previous = 0;
  for (CHuffmanCodeNode* node : list_) {
    const int length = node->m_length;
    if (length <= 0) continue;
    if (length > previous) code <<= (length - previous);
    if (code >= (1ull << length)) {
      codes_.DeleteAll();
      return false;
    }
    node->m_code = static_cast<DWORD>(code);
    ++code;
    previous = length;
    CHuffmanTreeNode::Insert(symbols_, node->m_symbol, symbolBits_, node);
    CHuffmanTreeNode::Insert(codes_, node->m_code, length, node);
  }
  return true;
}

void CHuffmanStream::EncodeSymbol(const DWORD& symbol) {
  const CHuffmanCodeNode* node = FindSymbol(symbol);
  if (!node || node->m_length <= 0 || !stream_) AfxThrowFileException(CFileException::genericException, -1);
  stream_->WriteBits(node->m_code, node->m_length);
}

bool CHuffmanStream::DecodeSymbol(DWORD& symbol) {
  if (!stream_) AfxThrowFileException(CFileException::genericException, -1);
  const CHuffmanTreeNode* node = &codes_;
  for (int i = 0; i < kMaxDecodeBits; ++i) {
    DWORD bit = 0;
    if (!stream_->ReadBit(bit)) return false;
    const CHuffmanTreeNode* next = nullptr;
    if (const CHuffmanCodeNode* leaf = node->GetChild(static_cast<int>(bit), next)) {
      symbol = leaf->m_symbol;
      return true;
    }
    if (!next) break;
    node = next;
  }
  AfxThrowFileException(CFileException::genericException, -1);
}

bool CHuffmanStream::GetNext(Position& position, DWORD& symbol, int& length) const {
  DWORD code = 0;
  return GetNextCode(position, symbol, length, code);
}

bool CHuffmanStream::GetNextCode(Position& position, DWORD& symbol, int& length, DWORD& code) const {
  if (position == list_.end()) return false;
  symbol = (*position)->m_symbol;
  length = (*position)->m_length;
  code = (*position)->m_code;
  ++position;
  return true;
}
