// Files of the system that are no image, as a header command or the header
// editor may be pointed at them by mistake. Each holds 512 bytes or more,
// so that its first bytes read as a header whose image the file does not
// hold.
#pragma once

#include <string>

#include "workbook/workbook.h"

namespace not_images {

// A text of 300 lines, "1" to "300".
inline std::string text_lines() {
    std::string text;
    for (int i = 1; i <= 300; ++i) text += std::to_string(i) + "\n";
    return text;
}

// A BNA map of 20 lines.
inline std::string vector_map() {
    std::string map;
    for (int i = 1; i <= 20; ++i) map += "\"field " + std::to_string(i) + "\",\"\",2\r\n10.5,-20.25\r\n11.5,-21.25\r\n";
    return map;
}

// A colour table of 256 classes.
inline std::string colour_table() {
    std::string table = "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n";
    for (int i = 0; i < 256; ++i) {
        const std::string n = std::to_string(i);
        table += n + "\t" + n + "\t" + n + "\t0\t0\tclass\r\n";
    }
    return table;
}

// A workbook of one sheet, as the engine writes it; empty when it cannot
// be made.
inline std::string workbook() {
    engine::Workbook book;
    book.sheets.push_back({"Sheet1", {}});
    book.sheets[0].set(0, 0, engine::WorkbookCell::of_text("stats"));
    std::string bytes, error;
    return engine::workbook_bytes(book, bytes, error) ? bytes : std::string();
}

}  // namespace not_images
