#include "workbook/formula_dependencies.h"

#include <algorithm>

#include "workbook/area_index.h"
#include "workbook/spreadsheet_names.h"
#include "workbook/workbook.h"

namespace engine {
namespace {

// Names followed within names at most.
constexpr std::size_t kNameDepth = 64;
// Work between two reports of progress.
constexpr std::size_t kProgressEvery = std::size_t{1} << 14;

// A graph's nodes and, for each, the nodes it leads to: the pairs (from,
// to) grouped by `from`.
struct Edges {
    std::vector<std::size_t> first;  // per node, where its targets begin; one more at the end
    std::vector<std::uint32_t> targets;

    Edges(std::size_t nodes, const std::vector<std::pair<std::uint32_t, std::uint32_t>> &pairs)
        : first(nodes + 1, 0), targets(pairs.size()) {
        for (const auto &[from, to] : pairs) ++first[from + 1];
        for (std::size_t n = 0; n < nodes; ++n) first[n + 1] += first[n];
        std::vector<std::size_t> at(first.begin(), first.end() - 1);
        for (const auto &[from, to] : pairs) targets[at[from]++] = to;
    }
    std::size_t begin(std::size_t node) const { return first[node]; }
    std::size_t end(std::size_t node) const { return first[node + 1]; }
};

}  // namespace

FormulaDependencies::FormulaDependencies(const std::vector<SheetEntry> &sheets,
                                         const std::vector<DefinedName> &defined_names)
    : sheet_count_(sheets.size()) {
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const auto [at, first] =
            sheet_index_.try_emplace(any_locale_spreadsheet_name_key(sheets[i].name), SheetSpan{i, i});
        at->second.last = i;
        first_sheet_.try_emplace(spreadsheet_name_key(sheets[i].name), i);
        first_turkish_sheet_.try_emplace(turkish_spreadsheet_name_key(sheets[i].name), i);
    }
    // One node a name of a scope (a name of a sheet the workbook does not
    // have counts as the workbook's), which reads what each of its
    // definitions reads.
    std::vector<std::uint32_t> nodes;
    std::vector<std::optional<std::size_t>> scopes;
    for (const DefinedName &name : defined_names) {
        const std::optional<std::size_t> sheet = name.sheet && *name.sheet < sheet_count_ ? name.sheet : std::nullopt;
        const std::size_t own = sheet.value_or(kWorkbookScope);
        const auto [at, added] = name_index_.try_emplace({own, any_locale_spreadsheet_name_key(name.name)},
                                                         static_cast<std::uint32_t>(name_index_.size()));
        names_.insert({own, spreadsheet_name_key(name.name)});
        turkish_names_.insert({own, turkish_spreadsheet_name_key(name.name)});
        nodes.push_back(at->second);
        scopes.push_back(sheet);
    }
    name_count_ = name_index_.size();
    unknown_.assign(name_count_, false);
    for (std::size_t n = 0; n < defined_names.size(); ++n)
        resolve(formula_references(defined_names[n].text), std::nullopt, scopes[n], nodes[n]);
    unfollowed_names();
}

const FormulaDependencies::SheetSpan *FormulaDependencies::sheets_named(const std::string &name) const {
    const auto found = sheet_index_.find(any_locale_spreadsheet_name_key(name));
    return found == sheet_index_.end() ? nullptr : &found->second;
}

std::vector<std::size_t> FormulaDependencies::scopes_named(const std::string &name) const {
    std::vector<std::size_t> scopes;
    const auto add = [&](const std::map<std::string, std::size_t> &firsts, const std::string &key) {
        const auto found = firsts.find(key);
        if (found != firsts.end() && std::find(scopes.begin(), scopes.end(), found->second) == scopes.end())
            scopes.push_back(found->second);
    };
    add(first_sheet_, spreadsheet_name_key(name));
    add(first_turkish_sheet_, turkish_spreadsheet_name_key(name));
    // A spelling that neither locale takes for the sheet, but the search's
    // key does ('IZMIR' for İzmir), reads the first sheet of that key.
    if (const SheetSpan *span = sheets_named(name); span && scopes.empty()) scopes.push_back(span->first);
    return scopes;
}

void FormulaDependencies::use_names(const NameReference &reference, std::optional<std::size_t> scope,
                                    std::uint32_t user) {
    const std::string key = any_locale_spreadsheet_name_key(reference.name);
    const auto use = [&](std::size_t in) {
        const auto found = name_index_.find({in, key});
        if (found != name_index_.end()) uses_.push_back({found->second, user});
    };
    if (reference.first_sheet.empty()) {
        if (scope) {
            use(*scope);
            // A program of either locale that finds the name in the sheet's
            // scope looks no further.
            if (names_.contains({*scope, spreadsheet_name_key(reference.name)}) &&
                turkish_names_.contains({*scope, turkish_spreadsheet_name_key(reference.name)}))
                return;
        }
        use(kWorkbookScope);
        return;
    }
    for (const std::size_t in : scopes_named(reference.first_sheet)) use(in);
    if (reference.last_sheet != reference.first_sheet)
        for (const std::size_t in : scopes_named(reference.last_sheet)) use(in);
}

void FormulaDependencies::resolve(const FormulaReferences &references, std::optional<std::size_t> sheet,
                                  std::optional<std::size_t> scope, std::uint32_t node) {
    if (references.unknown) unknown_[node] = true;
    for (const ReferenceArea &area : references.areas) {
        if (sheet_count_ == 0) break;
        CellRange cells = area.cells;
        if (!sheet) {
            // A name's relative reference moves with the cell that uses it.
            if (!area.first_row_fixed || !area.last_row_fixed) cells.first_row = 0, cells.last_row = kWorkbookRows - 1;
            if (!area.first_column_fixed || !area.last_column_fixed)
                cells.first_column = 0, cells.last_column = kWorkbookColumns - 1;
        }
        if (area.first_sheet.empty()) {
            // On the formula's sheet, or on any sheet that uses the name.
            areas_.push_back({sheet.value_or(0), sheet.value_or(sheet_count_ - 1), cells, node});
            continue;
        }
        const SheetSpan *first = sheets_named(area.first_sheet);
        const SheetSpan *last = area.last_sheet == area.first_sheet ? first : sheets_named(area.last_sheet);
        if (!first || !last) continue;  // no sheet of this workbook
        areas_.push_back({std::min(first->first, last->first), std::max(first->last, last->last), cells, node});
    }
    // A name the workbook does not define reads nothing: the formula shows
    // an error.
    for (const auto *names : {&references.names, &references.cell_like_names})
        for (const NameReference &name : *names) use_names(name, scope, node);
}

void FormulaDependencies::unfollowed_names() {
    // The names each name uses, and the longest chain of names from each
    // (itself counted), found depth first without recursion; a name met
    // again while it is being followed stands for itself.
    const std::size_t names = name_count_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (const Use &use : uses_)
        if (use.user < names) pairs.emplace_back(use.user, use.name);
    const Edges uses(names, pairs);
    enum class State : std::uint8_t { kNew, kOpen, kDone };
    std::vector<State> state(names, State::kNew);
    std::vector<std::size_t> depth(names, 1);
    std::vector<std::pair<std::uint32_t, std::size_t>> path;  // a name and its next use to follow
    for (std::uint32_t root = 0; root < names; ++root) {
        if (state[root] != State::kNew) continue;
        state[root] = State::kOpen;
        path.push_back({root, uses.begin(root)});
        while (!path.empty()) {
            auto &[name, next] = path.back();
            if (next < uses.end(name)) {
                const std::uint32_t used = uses.targets[next++];
                if (state[used] == State::kOpen) {
                    unknown_[name] = true;
                } else if (state[used] == State::kDone) {
                    depth[name] = std::max(depth[name], std::min(depth[used], kNameDepth) + 1);
                } else {
                    state[used] = State::kOpen;
                    path.push_back({used, uses.begin(used)});
                }
                continue;
            }
            state[name] = State::kDone;
            if (depth[name] > kNameDepth) unknown_[name] = true;
            const std::uint32_t done = name;
            path.pop_back();
            if (!path.empty())
                depth[path.back().first] = std::max(depth[path.back().first], std::min(depth[done], kNameDepth) + 1);
        }
    }
}

void FormulaDependencies::add(FormulaCell formula) {
    const auto node = static_cast<std::uint32_t>(name_count_ + formulas_.size());
    unknown_.push_back(false);
    resolve(
        formula.reads, formula.sheet, formula.sheet < sheet_count_ ? std::optional(formula.sheet) : std::nullopt, node);
    formulas_.push_back({formula.sheet, formula.row, formula.column, formula.fills});
}

void FormulaDependencies::change(std::size_t sheet, std::size_t row, std::size_t column) {
    if (sheet < sheet_count_) changes_.push_back({sheet, sheet, {row, column, row, column}, 0});
}

std::optional<std::vector<bool>> FormulaDependencies::readers(const SearchProgress &progress) {
    work_ = 0;
    std::vector<bool> reads(formulas_.size(), false);
    if (changes_.empty()) return reads;
    const std::size_t names = name_count_, nodes = names + formulas_.size();
    const std::size_t total = areas_.size() + nodes;
    std::size_t done = 0, reported = 0;
    const auto stop = [&] {
        if (!progress || (reported != 0 && work_ - reported < kProgressEvery)) return false;
        reported = std::max<std::size_t>(work_, 1);
        return progress(std::min(done, total), total);
    };
    if (stop()) return std::nullopt;

    AreaIndex index(sheet_count_);
    for (const Area &area : areas_) {
        index.add(area.first_sheet, area.last_sheet, area.cells, area.reader);
        ++work_;
        ++done;
        if (stop()) return std::nullopt;
    }
    index.build();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    pairs.reserve(uses_.size());
    for (const Use &use : uses_) pairs.emplace_back(use.name, use.user);
    const Edges users(names, pairs);

    // The worklist: nodes found reading a change, and the cells changed
    // whose readers are still to be found.
    std::vector<bool> marked(nodes, false);
    std::vector<std::uint32_t> found;
    std::vector<Area> changed(changes_.rbegin(), changes_.rend());
    for (std::size_t n = 0; n < nodes; ++n)
        if (unknown_[n]) found.push_back(static_cast<std::uint32_t>(n));
    while (!found.empty() || !changed.empty()) {
        while (!found.empty()) {
            const std::uint32_t node = found.back();
            found.pop_back();
            ++work_;
            if (marked[node]) continue;
            marked[node] = true;
            ++done;
            if (node < names) {
                for (std::size_t u = users.begin(node); u < users.end(node); ++u) found.push_back(users.targets[u]);
                continue;
            }
            const Formula &f = formulas_[node - names];
            reads[node - names] = true;
            changed.push_back({f.sheet, f.sheet, {f.row, f.column, f.row, f.column}, 0});
            if (f.fills) changed.push_back({f.sheet, f.sheet, *f.fills, 0});
            if (stop()) return std::nullopt;
        }
        if (!changed.empty()) {
            const Area area = changed.back();
            changed.pop_back();
            work_ += index.take(area.first_sheet, area.cells, found);
            if (stop()) return std::nullopt;
        }
    }
    return reads;
}

}  // namespace engine
