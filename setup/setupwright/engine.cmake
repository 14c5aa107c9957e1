# setupwright: engine (not built yet).
