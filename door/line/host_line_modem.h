// The modem lines of a real serial device, in the UART's terms: inputs as the
// high nibble of the modem-status register, outputs from the modem-control
// register. Lines without modem lines (pty, stdio, socket) never come here.
#pragma once

#include <cstdint>

#include "door/machine/pc_hardware.h"

// What a line without modem lines shows while its peer is there.
constexpr uint8_t kMsrLineUp = MsrCarrier | MsrDsr | MsrCts;

// TIOCM_* bits as MSR bits 4-7.
uint8_t MsrFromModemBits(int modemBits);

// False when the descriptor has no modem lines (or is gone).
bool ReadModemInputs(int fd, uint8_t& msrHighBits);
// DTR and RTS as the MCR says; the other lines are left alone.
bool WriteModemOutputs(int fd, uint8_t mcr);
