#include "workbook/area_index.h"

#include <algorithm>

namespace engine {
namespace {

// The number of leaves of a segment tree over `count` places.
std::size_t leaves_for(std::size_t count) {
    std::size_t leaves = 1;
    while (leaves < count) leaves <<= 1;
    return leaves;
}

// The column spans of one node of rows: ordered by first column, with a
// tree of the greatest last column over each part of that order (-1 where
// every span is taken), so that a query descends only to the spans that
// reach its columns.
class Columns {
public:
    struct Span {
        std::uint32_t first, last, reader;
    };

    explicit Columns(std::vector<Span> spans) : spans_(std::move(spans)), leaves_(leaves_for(spans_.size())) {
        std::sort(spans_.begin(), spans_.end(), [](const Span &a, const Span &b) { return a.first < b.first; });
        greatest_.assign(2 * leaves_, -1);
        for (std::size_t i = 0; i < spans_.size(); ++i) greatest_[leaves_ + i] = spans_[i].last;
        for (std::size_t n = leaves_ - 1; n >= 1; --n) greatest_[n] = std::max(greatest_[2 * n], greatest_[2 * n + 1]);
        live_ = spans_.size();
    }

    std::size_t live() const { return live_; }

    // Takes the spans that overlap first to last; gives the work.
    std::size_t take(std::size_t first, std::size_t last, std::vector<std::uint32_t> &found) {
        // Only the spans that begin at or before `last` can reach it.
        const std::size_t begun = static_cast<std::size_t>(
            std::upper_bound(
                spans_.begin(), spans_.end(), last, [](std::size_t c, const Span &s) { return c < s.first; }) -
            spans_.begin());
        return 1 + descend(1, 0, leaves_, begun, static_cast<std::int64_t>(first), found);
    }

private:
    std::size_t descend(std::size_t node, std::size_t low, std::size_t high, std::size_t begun, std::int64_t first,
                        std::vector<std::uint32_t> &found) {
        if (low >= begun || greatest_[node] < first) return 0;
        if (high - low == 1) {
            found.push_back(spans_[low].reader);
            greatest_[node] = -1;
            --live_;
            return 1;
        }
        const std::size_t middle = low + (high - low) / 2;
        const std::size_t work = 1 + descend(2 * node, low, middle, begun, first, found) +
                                 descend(2 * node + 1, middle, high, begun, first, found);
        greatest_[node] = std::max(greatest_[2 * node], greatest_[2 * node + 1]);
        return work;
    }

    std::vector<Span> spans_;
    std::size_t leaves_;
    std::vector<std::int64_t> greatest_;
    std::size_t live_ = 0;
};

}  // namespace

// The rectangles of one node of sheets: a segment tree over the slices of
// rows between their row bounds, each rectangle kept at the nodes that
// cover its rows, as a span of columns there.
class AreaIndex::Rows {
public:
    void add(const CellRange &cells, std::uint32_t reader) { added_.push_back({cells, reader}); }

    void build() {
        if (added_.empty()) return;
        for (const Added &a : added_) {
            bounds_.push_back(a.cells.first_row);
            bounds_.push_back(a.cells.last_row + 1);
        }
        std::sort(bounds_.begin(), bounds_.end());
        bounds_.erase(std::unique(bounds_.begin(), bounds_.end()), bounds_.end());
        leaves_ = leaves_for(bounds_.size() - 1);
        struct Placed {
            std::size_t node;
            Columns::Span span;
        };
        std::vector<Placed> placed;
        for (const Added &a : added_) {
            const Columns::Span span{static_cast<std::uint32_t>(a.cells.first_column),
                                     static_cast<std::uint32_t>(a.cells.last_column),
                                     a.reader};
            // The slices first to last (exclusive) and the nodes that cover them.
            std::size_t low = slice_at(a.cells.first_row) + leaves_, high = slice_at(a.cells.last_row + 1) + leaves_;
            for (; low < high; low >>= 1, high >>= 1) {
                if (low & 1) placed.push_back({low++, span});
                if (high & 1) placed.push_back({--high, span});
            }
        }
        added_ = {};
        std::sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.node < b.node; });
        columns_of_.assign(2 * leaves_, kNone);
        live_.assign(2 * leaves_, 0);
        for (std::size_t i = 0; i < placed.size();) {
            std::vector<Columns::Span> spans;
            const std::size_t node = placed[i].node;
            for (; i < placed.size() && placed[i].node == node; ++i) spans.push_back(placed[i].span);
            columns_of_[node] = columns_.size();
            live_[node] = spans.size();
            columns_.emplace_back(std::move(spans));
        }
        for (std::size_t n = 2 * leaves_ - 1; n >= 2; --n) live_[n / 2] += live_[n];
    }

    std::size_t take(const CellRange &cells, std::vector<std::uint32_t> &found) {
        if (bounds_.empty() || live_[1] == 0) return 1;
        if (cells.last_row < bounds_.front() || cells.first_row >= bounds_.back()) return 1;
        // The slices that the rows first to last touch.
        const std::size_t low = cells.first_row < bounds_.front() ? 0 : slice_of(cells.first_row);
        const std::size_t high = cells.last_row >= bounds_.back() ? bounds_.size() - 2 : slice_of(cells.last_row);
        return visit(1, 0, leaves_, low, high + 1, cells, found);
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Added {
        CellRange cells;
        std::uint32_t reader;
    };

    // The slice that begins at the bound `row`.
    std::size_t slice_at(std::size_t row) const {
        return static_cast<std::size_t>(std::lower_bound(bounds_.begin(), bounds_.end(), row) - bounds_.begin());
    }
    // The slice that holds `row`, one within the bounds.
    std::size_t slice_of(std::size_t row) const {
        return static_cast<std::size_t>(std::upper_bound(bounds_.begin(), bounds_.end(), row) - bounds_.begin()) - 1;
    }

    // The rectangles of node `node` (slices low to high, exclusive) and of
    // the nodes below it that overlap the slices first to last (exclusive).
    std::size_t visit(std::size_t node, std::size_t low, std::size_t high, std::size_t first, std::size_t last,
                      const CellRange &cells, std::vector<std::uint32_t> &found) {
        if (high <= first || last <= low || live_[node] == 0) return 1;
        std::size_t work = 1, own = 0;
        if (columns_of_[node] != kNone) {
            Columns &c = columns_[columns_of_[node]];
            if (c.live() > 0) work += c.take(cells.first_column, cells.last_column, found);
            own = c.live();
        }
        if (high - low > 1) {
            const std::size_t middle = low + (high - low) / 2;
            work += visit(2 * node, low, middle, first, last, cells, found);
            work += visit(2 * node + 1, middle, high, first, last, cells, found);
            live_[node] = own + live_[2 * node] + live_[2 * node + 1];
        } else {
            live_[node] = own;
        }
        return work;
    }

    std::vector<Added> added_;
    std::vector<std::size_t> bounds_;  // the rows where slices begin, and the end of the last
    std::size_t leaves_ = 1;
    std::vector<std::size_t> columns_of_;  // per node, its place in columns_ or kNone
    std::vector<Columns> columns_;
    std::vector<std::size_t> live_;  // per node, the rectangles not taken at it and below
};

AreaIndex::AreaIndex(std::size_t sheets) : leaves_(leaves_for(sheets)), nodes_(2 * leaves_) {}

AreaIndex::~AreaIndex() = default;

void AreaIndex::add(std::size_t first_sheet, std::size_t last_sheet, const CellRange &cells, std::uint32_t reader) {
    last_sheet = std::min(last_sheet, leaves_ - 1);
    for (std::size_t low = first_sheet + leaves_, high = last_sheet + 1 + leaves_; low < high; low >>= 1, high >>= 1) {
        if (low & 1) nodes_[low++].add(cells, reader);
        if (high & 1) nodes_[--high].add(cells, reader);
    }
}

void AreaIndex::build() {
    for (Rows &node : nodes_) node.build();
}

std::size_t AreaIndex::take(std::size_t sheet, const CellRange &cells, std::vector<std::uint32_t> &found) {
    std::size_t work = 0;
    if (sheet >= leaves_) return work;
    for (std::size_t node = sheet + leaves_; node >= 1; node >>= 1) work += nodes_[node].take(cells, found);
    return work;
}

}  // namespace engine
