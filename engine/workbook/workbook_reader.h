// Reading a workbook to extend it in place (WorkbookExtension::open of
// workbook_extension.h): the relationships lead from the package to the
// workbook part, its first worksheet and its shared texts; each part is
// parsed while it is unpacked (xml_part.h), and where the elements that
// an extension may change lie is kept (workbook_layout.h).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "workbook/workbook_layout.h"

namespace engine {

// The workbook's layout with the cells of the first `rows` rows of its
// first worksheet, read within `max_cells` cells; null, with the reason
// in `error`, when it cannot be read (the refusals of
// WorkbookExtension::open).
std::unique_ptr<WorkbookLayout> read_workbook(const std::string &file_name, std::size_t max_cells, std::size_t rows,
                                              std::string &error);

}  // namespace engine
