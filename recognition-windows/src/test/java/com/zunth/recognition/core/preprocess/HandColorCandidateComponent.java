package com.zunth.recognition.core.preprocess;

/** Host-side result class (test fixture): one group of a hand-colour bootstrap scan and its verdict. */
public final class HandColorCandidateComponent {
    public final String ruleName;
    public final PackedGeometryBox box;
    public final PackedGeometryBox partnerBox;
    public final PackedGeometryBox unionBox;
    public final int hitPoints;
    public final int whiteGap;
    public final int adjacency;
    public final int overflowAbove;
    public final int overflowBelow;
    public final boolean accepted;
    public final String reason;

    public HandColorCandidateComponent(String ruleName, PackedGeometryBox box, PackedGeometryBox partnerBox,
            PackedGeometryBox unionBox, int hitPoints, int whiteGap, int adjacency, int overflowAbove,
            int overflowBelow, boolean accepted, String reason) {
        this.ruleName = ruleName;
        this.box = box;
        this.partnerBox = partnerBox;
        this.unionBox = unionBox;
        this.hitPoints = hitPoints;
        this.whiteGap = whiteGap;
        this.adjacency = adjacency;
        this.overflowAbove = overflowAbove;
        this.overflowBelow = overflowBelow;
        this.accepted = accepted;
        this.reason = reason;
    }
}
