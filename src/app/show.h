// The show: the seven parts in their fixed order.
#pragma once

// Runs the show from part `first_part` (1..7) on the installed platform and
// returns the process exit status. A fatal error ends the run with its
// message and status 1. The parts that load together at the start (1 to 4)
// are loaded from part `load_from` on when that is earlier, as a run from
// there would load them, and shown only from `first_part` on.
int RunShow(int first_part, int load_from = 7);
