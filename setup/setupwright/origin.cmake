# setupwright: origin (not built yet).
