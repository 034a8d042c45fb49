// Little-endian fields and character fields of the PCBOARD.SYS record.
#include "door/run/record_fields.h"

#include <cstring>

#include "door/dos/control_bytes.h"
#include "door/terminal/number_value.h"

std::string RecordText(const std::string& record, std::size_t offset, std::size_t size) {
  std::string text = record.substr(offset, size);
  BlankControlBytes(text);
  return text;
}

int16_t RecordInt16(const std::string& record, std::size_t offset) {
  auto low = static_cast<uint8_t>(record[offset]);
  auto high = static_cast<uint8_t>(record[offset + 1]);
  return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

float RecordFloat(const std::string& record, std::size_t offset) {
  uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = bits << 8 | static_cast<uint8_t>(record[offset + i]);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double RecordNumber(const std::string& record, std::size_t offset, std::size_t size) {
  return LeadingNumber(RecordText(record, offset, size));
}

void PutRecordText(std::string& record, std::size_t offset, std::size_t size,
                   const std::string& text) {
  std::string field = text.substr(0, size);
  field.resize(size, ' ');
  record.replace(offset, size, field);
}

void PutRecordInt16(std::string& record, std::size_t offset, int16_t value) {
  auto bits = static_cast<uint16_t>(value);
  record[offset] = static_cast<char>(bits & 0xFF);
  record[offset + 1] = static_cast<char>(bits >> 8);
}

void PutRecordFloat(std::string& record, std::size_t offset, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<char>(bits >> (8 * i) & 0xFF);
}
