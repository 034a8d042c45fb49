// The 8259 interrupt controller's two I/O ports as the machine decodes them:
// 20h takes the end-of-interrupt command and reads the request register, 21h is
// the mask register (a set bit masks that request line).
#pragma once

#include <cstdint>

uint8_t PicMask();
void PicSetMask(uint8_t mask);  // a request latched under the mask is delivered now
uint8_t PicRequests();
void PicEndOfInterrupt();
uint32_t PicEndOfInterruptCount();  // commands seen since the program started
