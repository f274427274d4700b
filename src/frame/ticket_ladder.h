#pragma once
// The ladder by which most booths turn points into tickets: each ticket costs `paso` more than the last.

// Tickets for `puntos` points with a first ticket costing `inicio` and each later one `paso` more.
int EscaleraTickets(int puntos, int inicio, int paso);
