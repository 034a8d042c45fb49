// The PC's fixed numbers as the driver, the machine and the DOS services share
// them: interrupt vectors, the 8259's ports, the serial ports' addresses and
// lines, the 8250's register bits and the DOS requests through INT 21h.
#pragma once

#include <cstdint>

// Interrupt vectors.
constexpr uint8_t FirstIrqVector = 0x08;  // IRQ 0-7 are vectors 08h-0Fh
constexpr uint8_t TimerTickVector = 0x1C;
constexpr uint8_t TerminateVector = 0x20;
constexpr uint8_t DosServiceVector = 0x21;
constexpr uint8_t DosIdleVector = 0x28;

// The 8259 interrupt controller: 20h takes commands (and reads the request
// register), 21h is the mask register (a set bit masks that request line).
constexpr uint16_t PicCommandPort = 0x20;
constexpr uint16_t PicMaskPort = 0x21;
constexpr uint8_t PicNonSpecificEoi = 0x20;

// The serial ports: COM1 at 3F8h on IRQ 4, COM2 at 2F8h on IRQ 3.
constexpr uint16_t Com1Base = 0x3F8;
constexpr uint16_t Com2Base = 0x2F8;
constexpr int Com1Irq = 4;
constexpr int Com2Irq = 3;

// 8250 line-control register (LCR).
constexpr uint8_t LcrTwoStopBits = 0x04;
constexpr uint8_t LcrParityEnable = 0x08;
constexpr uint8_t LcrEvenParity = 0x10;
constexpr uint8_t LcrStickParity = 0x20;  // mark (odd bit clear) or space
constexpr uint8_t LcrDlab = 0x80;         // the divisor latch in place of THR and IER
// Modem-control register (MCR).
constexpr uint8_t McrDtr = 0x01;
constexpr uint8_t McrRts = 0x02;
constexpr uint8_t McrOut2 = 0x08;  // gates the UART's interrupt line to the 8259
// Line-status register (LSR).
constexpr uint8_t LsrDataReady = 0x01;
constexpr uint8_t LsrOverrun = 0x02;
constexpr uint8_t LsrHoldingEmpty = 0x20;  // THRE
constexpr uint8_t LsrShifterEmpty = 0x40;  // TEMT
// Interrupt-identification register (IIR): bit 0 set while nothing is pending.
constexpr uint8_t IirNoInterrupt = 0x01;
// Modem-status register (MSR): the inputs in bits 4-7.
constexpr uint8_t MsrCts = 0x10;
constexpr uint8_t MsrDsr = 0x20;
constexpr uint8_t MsrRing = 0x40;
constexpr uint8_t MsrCarrier = 0x80;

// DOS requests: AH with INT 21h.
constexpr uint8_t DosTerminateOld = 0x00;
constexpr uint8_t DosSetVector = 0x25;
constexpr uint8_t DosGetVersion = 0x30;
constexpr uint8_t DosGetVector = 0x35;
constexpr uint8_t DosExec = 0x4B;
constexpr uint8_t DosTerminateWithCode = 0x4C;
