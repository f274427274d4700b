#pragma once
// The ladder by which most booths turn points into tickets: each ticket costs `step` more than the last.

// Tickets for `points` points with a first ticket costing `start` and each later one `step` more.
int TicketLadder(int points, int start, int step);
