# setupwright: window (not built yet).
