#pragma once
#include <list>

// The list of the commander's area: the report queue, the checklist, the rooms and each room's
// neighbours, systems and people. A list either owns its items (deleting them with their nodes) or
// only refers to them ("borrowed"). It has one cursor: append moves it to the new node, removing the
// node under it moves it on to the next, and null means the end.
//
// The function that deletes an owned item is taken when an owning list is made, so a list of a record
// whose type is only declared can still be held and destroyed, and a borrowing list never needs it.
struct ListBorrows {};
inline constexpr ListBorrows list_borrows{};

template <class T> class PtrList {
  public:
    PtrList() : deleter_(&delete_item) {}
    explicit PtrList(ListBorrows) : borrowed_(true) {}
    ~PtrList() { clear(); }
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    // Empties the list (deleting owned items) and sets whether it owns what it holds from now on.
    void init(bool borrowed)
    {
        clear();
        borrowed_ = borrowed;
        if (!borrowed) deleter_ = &delete_item;
    }

    void append(T* item)
    {
        nodes_.push_back(item);
        cursor_ = std::prev(nodes_.end());
    }
    // At the head; only on an empty list does the cursor move (to the new node).
    void prepend(T* item)
    {
        const bool was_empty = nodes_.empty();
        nodes_.push_front(item);
        if (was_empty) cursor_ = nodes_.begin();
    }

    void rewind() { cursor_ = nodes_.begin(); }
    bool at_end() const { return cursor_ == nodes_.end(); }
    T* current() const { return at_end() ? nullptr : *cursor_; }
    // Moves the cursor on (from the end back to the head) and answers its item, null at the end.
    T* next()
    {
        if (at_end())
            cursor_ = nodes_.begin();
        else
            ++cursor_;
        return current();
    }
    int count() const { return static_cast<int>(nodes_.size()); }
    bool borrowed() const { return borrowed_; }

    // Unlinks the node under the cursor, which moves to the next node.
    void remove_current()
    {
        if (at_end()) return;
        T* item = *cursor_;
        cursor_ = nodes_.erase(cursor_);
        destroy(item);
    }
    // Unlinks the first node holding the item; false when none does. A cursor on it moves to the next.
    bool remove_item(T* item)
    {
        for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
            if (*it != item) continue;
            const bool under_cursor = cursor_ == it;
            auto after = nodes_.erase(it);
            if (under_cursor) cursor_ = after;
            destroy(item);
            return true;
        }
        return false;
    }
    void clear()
    {
        while (!nodes_.empty()) {
            T* item = nodes_.front();
            nodes_.pop_front();
            destroy(item);
        }
        cursor_ = nodes_.end();
    }

    // The item of the n-th node from the head, null past the end.
    T* nth(int n) const
    {
        if (n < 0) return nullptr;
        for (T* item : nodes_)
            if (n-- == 0) return item;
        return nullptr;
    }
    bool contains(const T* item) const
    {
        for (T* i : nodes_)
            if (i == item) return true;
        return false;
    }

    // Walks the items without touching the cursor; the body must not remove the node it stands on.
    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }

  private:
    void destroy(T* item)
    {
        if (!borrowed_) deleter_(item);
    }
    static void delete_item(T* item) { delete item; }

    std::list<T*> nodes_;
    typename std::list<T*>::iterator cursor_ = nodes_.end();
    bool borrowed_ = false;
    void (*deleter_)(T*) = nullptr;
};

// The n-th item of a list (0-based), null past the end or without a list.
template <class T> T* list_nth(const PtrList<T>* list, int n)
{
    return list ? list->nth(n) : nullptr;
}

// Makes the list the empty, owning list head that the commander record starts from.
template <class T> void list_init(PtrList<T>& list)
{
    list.init(false);
}

// Empties the list (deleting the items it owns); with bit 0 of `flags` the list itself is deleted as
// well and the answer is null, else the answer is the list.
template <class T> PtrList<T>* list_destroy(PtrList<T>* list, int flags)
{
    if (!list) return nullptr;
    list->clear();
    if (flags & 1) {
        delete list;
        return nullptr;
    }
    return list;
}
