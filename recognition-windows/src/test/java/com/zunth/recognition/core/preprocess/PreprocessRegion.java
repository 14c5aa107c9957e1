package com.zunth.recognition.core.preprocess;

/** Host-side result class (test fixture): one region of a preprocessed frame. */
public final class PreprocessRegion {
    public final String id;
    public final String parentId;
    public final PackedGeometryBox box;
    public final double score;
    public final int hits;
    public final String state;
    public final int nonExcludedCells;
    public final int specialCells;
    public final String kind;
    public final String areaKind;
    public final String idText;
    public final Long number;
    public final String extraText;
    public final PackedGeometryBox extraBoxA;
    public final PackedGeometryBox extraBoxB;

    public PreprocessRegion(String id, String parentId, PackedGeometryBox box, double score, int hits, String state,
            int nonExcludedCells, int specialCells, String kind, String areaKind, String idText, Long number,
            String extraText, PackedGeometryBox extraBoxA, PackedGeometryBox extraBoxB) {
        this.id = id;
        this.parentId = parentId;
        this.box = box;
        this.score = score;
        this.hits = hits;
        this.state = state;
        this.nonExcludedCells = nonExcludedCells;
        this.specialCells = specialCells;
        this.kind = kind;
        this.areaKind = areaKind;
        this.idText = idText;
        this.number = number;
        this.extraText = extraText;
        this.extraBoxA = extraBoxA;
        this.extraBoxB = extraBoxB;
    }
}
