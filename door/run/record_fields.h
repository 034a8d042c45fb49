// Fields of PCBOARD.SYS's 128-byte record: character fields at an offset and
// width, 2-byte signed integers and 4-byte reals, both little-endian. Only the
// first record counts. A control byte in a character field (the NUL padding
// some BBSs write, or an escape sequence in a name) reads as a blank, so that it
// reaches no file, screen or log; the field keeps its width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t PcbRecordSize = 128;

// The character field, its control bytes read as blanks.
std::string RecordText(const std::string& record, std::size_t offset, std::size_t size);
// The 2-byte integer at offset.
int16_t RecordInt16(const std::string& record, std::size_t offset);
// The 4-byte real at offset.
float RecordFloat(const std::string& record, std::size_t offset);
// The numeric value of a character field.
double RecordNumber(const std::string& record, std::size_t offset, std::size_t size);

// Writers: text is cut or blank-padded to size.
void PutRecordText(std::string& record, std::size_t offset, std::size_t size,
                   const std::string& text);
void PutRecordInt16(std::string& record, std::size_t offset, int16_t value);
void PutRecordFloat(std::string& record, std::size_t offset, float value);
