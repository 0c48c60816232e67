// ports.h - which device paths are offered as COM 1, COM 2, ...
#pragma once

constexpr int PORT_MAX = 8;        // paths kept; the port menu shows at most four
constexpr int PORT_PATH = 256;     // longest device path kept

// Fills `paths` with the ports, in order: the GLYMARK_PORTS list when it is set, else
// the USB adapters (/dev/serial/by-id, or ttyUSB* / ttyACM*), then the built-in ttyS*
// ports whose UART type is known. Returns how many.
int find_ports(char paths[PORT_MAX][PORT_PATH]);
